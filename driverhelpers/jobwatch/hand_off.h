// The job-monitor hand-off: the submission id and printer of a fax job go
// to the management server's document monitor.
#pragma once

namespace mfd::jobwatch {

// Splits the job command line and calls SubmitDocumentJyr of a new
// MvxDocMonJyr. Quiet throughout: a malformed line, a server that cannot be
// bound and a failed call all end it without a word.
void HandOffJob(char* command_line);

}  // namespace mfd::jobwatch
