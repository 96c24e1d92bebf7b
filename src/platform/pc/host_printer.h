// The PC's parallel printer ports on the host: what the viewer writes to the
// DOS devices LPT1 and LPT2 goes to the host's print spooler, one print job
// for each time the device is opened and closed.
#pragma once

#include <string>

namespace paginex {

// Whether DOS takes `name` for a printer port: LPT1 or LPT2 in any case,
// optionally followed by ":", and by blanks, which DOS drops from a name.
bool IsPrinterName(const char* name);

// The spooler's command, `lp` or else `lpr`, found on PATH; "" when
// neither is installed.
std::string FindPrintSpooler();

// Runs `spooler` with the whole of the file `job` as its standard input,
// and waits for it to take the job; an empty job is not sent. Its messages are dropped: the viewer
// reports nothing about printing.
void SendToSpooler(const std::string& spooler, int job);

}  // namespace paginex
