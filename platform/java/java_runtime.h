// The Java runtime the outside address-book converter (kvabc.jar, not part
// of this system) runs on, in place of the runtime's registry keys
// (HKLM "SOFTWARE\JavaSoft\Java Runtime Environment", `CurrentVersion` and
// `MicroVersion`): the runtime is the one JAVA_HOME names, else the one
// whose `java` comes first on PATH, and its version is the JAVA_VERSION
// line of its `release` file ("1.4.2", "17.0.9").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mfd::java {

inline constexpr char kConverterJar[] = "kvabc.jar";

// The converter program in the system folder (it may not exist).
std::string ConverterJarPath();

// The log the converter writes: "bookview/ErrorLog.log" in the profile
// folder; its first line holds "CONVERSION SUCCESSFUL" after a conversion
// that succeeded.
std::string ConverterLogPath();

// The `java` program to run: JAVA_HOME/bin/java when JAVA_HOME is set
// (whether or not it exists there), else the first executable `java` on
// PATH. nullopt when there is none.
std::optional<std::string> JavaProgram();

enum class RuntimeCheck {
  kAccepted,
  kMissingOrOld,  // no runtime, or one older than 1.4 with micro version 2
  kUnreadable,    // a runtime whose version cannot be read
};

RuntimeCheck CheckRuntime();

// The version rule on its own: numbers compared, not bytes. Above 1.4
// passes; 1.4 passes with micro version 2 or more ("1.4.2"); a major
// version above 1 ("17") passes. nullopt when `version` does not start with
// a number.
std::optional<bool> VersionAccepted(std::string_view version);

}  // namespace mfd::java
