// One run of the outside converter (kvabc.jar on the Java runtime): its
// arguments, its command line and the wait for its end. The program gets
// each path as one whole argument and no shell is involved.
#pragma once

#include <cstddef>
#include <string>

namespace mfd::bookmgr {

// What the converter dialog chose.
struct ConverterJob {
  std::string jar;
  std::string source;                 // the source file
  std::string source_operation;       // "backup" (.abc) or "export" (.csv)
  std::string destination;            // a folder (.tbf) or a file (.csv)
  std::string destination_operation;  // "restore" (.tbf) or "import" (.csv)
  std::string machine_type;
};

// The longest command line the converter is started with.
inline constexpr std::size_t kConverterCommandLimit = 1023;

// `java` -jar JAR -i SOURCE -t OP -o DESTINATION -T OP -v TYPE, each
// argument quoted so that it reaches the program whole.
std::string ConverterCommandLine(const std::string& java, const ConverterJob& job);

enum class ConverterEnd { kSucceeded, kFailed, kNotStarted };

// Removes the log of an earlier run, starts `command_line` with program
// `java` (no window, this process's environment and folder) and waits
// without a limit for it to end. kFailed: it ended with a code other
// than 0. Runs on a worker thread.
ConverterEnd RunConverter(const std::string& java, const std::string& command_line);

}  // namespace mfd::bookmgr
