// The PC's parallel printer ports on the host: what the viewer writes to the
// DOS devices LPT1 and LPT2 goes to the host's print spooler, one print job
// for each time the device is opened and closed.
#pragma once

#include <string>

namespace paginex {

// Whether DOS takes `name` for a printer port: LPT1 or LPT2 in any case,
// optionally followed by ":", and by blanks, which DOS drops from a name.
bool IsPrinterName(const char* name);

// The port's own name, "LPT1" or "LPT2", for a printer name: what a port is
// called as a file when no spooler is installed.
std::string PrinterPortName(const char* name);

// The spooler's command, `lp` or else `lpr`, found on PATH; "" when
// neither is installed.
std::string FindPrintSpooler();

// Runs `spooler` with the whole of the file `job` as its standard input,
// and waits for it to take the job; an empty job is not sent. Its messages
// are dropped. Answers whether the job was taken: the spooler ran and
// succeeded, or there was nothing to print.
bool SendToSpooler(const std::string& spooler, int job);

}  // namespace paginex
