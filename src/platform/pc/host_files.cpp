#include "platform/pc/host_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace paginex {
namespace {

// A write past the file size limit raises SIGXFSZ, and one into a pipe
// without a reader SIGPIPE; either would end the viewer. Ignored for the
// time of a write, they leave the write to fail (EFBIG, EPIPE) instead.
class WriteSignalsIgnored {
 public:
  WriteSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &saved_size_);
    ::sigaction(SIGPIPE, &ignore, &saved_pipe_);
  }
  ~WriteSignalsIgnored() {
    ::sigaction(SIGXFSZ, &saved_size_, nullptr);
    ::sigaction(SIGPIPE, &saved_pipe_, nullptr);
  }
  WriteSignalsIgnored(const WriteSignalsIgnored&) = delete;
  WriteSignalsIgnored& operator=(const WriteSignalsIgnored&) = delete;

 private:
  struct sigaction saved_size_ {};
  struct sigaction saved_pipe_ {};
};

// What DOS reports as a full disk: the write ends early without an error.
bool IsOutOfRoom(int error_number) {
  return error_number == ENOSPC || error_number == EDQUOT || error_number == EFBIG;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<HostFile> HostFile::Create(const std::string& name, uint16_t& error) {
  // A new name: the file is made here, and removed again if its writing fails.
  const int created = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (created >= 0) return HostFile(created, name, "");
  // A file that may not be written may not be replaced either.
  if (errno == EEXIST && ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) == 0) {
    struct stat status {};
    char* resolved = ::realpath(name.c_str(), nullptr);
    const std::string target = resolved != nullptr ? resolved : name;
    ::free(resolved);
    // A file with other names (hard links) keeps them only when it is
    // written in place.
    if (::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1) {
      const std::string pattern = FolderOf(target) + "/." + BaseNameOf(target) + ".XXXXXX";
      std::string beside = pattern;
      const int descriptor = ::mkostemp(beside.data(), O_CLOEXEC);
      if (descriptor >= 0) {
        // Best effort: the new file takes the old one's owner and mode.
        [[maybe_unused]] const int owned = ::fchown(descriptor, status.st_uid, status.st_gid);
        ::fchmod(descriptor, status.st_mode & 07777);
        return HostFile(descriptor, beside, target);
      }
    }
    // A device, a pipe, or a file whose folder takes no new file.
    const int emptied = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (emptied >= 0) return HostFile(emptied);
  }
  error = DosErrorOf(errno, false);
  return std::nullopt;
}

std::optional<HostFile> HostFile::Open(const std::string& name, int access, uint16_t& error) {
  const int descriptor = ::open(name.c_str(), access | O_CLOEXEC);
  if (descriptor >= 0) return HostFile(descriptor);
  error = DosErrorOf(errno, true);
  return std::nullopt;
}

DosResult HostFile::Write(const uint8_t* buffer, uint16_t count) {
  const WriteSignalsIgnored signals;
  uint16_t written = 0;
  while (written < count) {
    const ssize_t result = ::write(descriptor_, buffer + written, count - written);
    if (result > 0) {
      written = static_cast<uint16_t>(written + result);
      continue;
    }
    if (result < 0 && errno == EINTR) continue;
    failed_ = true;
    if (result == 0 || IsOutOfRoom(errno)) break;
    return {false, DosErrorOf(errno, false)};
  }
  return {true, written};
}

DosResult HostFile::Close() {
  int error = 0;
  // A file that replaces another must be on the disk before it does.
  if (!replaces_.empty() && !failed_ && ::fsync(descriptor_) != 0) error = errno;
  if (::close(descriptor_) != 0 && error == 0 && errno != EINTR) error = errno;
  descriptor_ = -1;
  if (error == 0 && !failed_ && !replaces_.empty() &&
      ::rename(written_.c_str(), replaces_.c_str()) != 0) {
    error = errno;
  }
  if ((failed_ || error != 0) && !written_.empty()) ::unlink(written_.c_str());
  if (error != 0) return {false, DosErrorOf(error, false)};
  return {true, 0};
}

uint16_t DosErrorOf(int error_number, bool opening) {
  switch (error_number) {
    case ENOENT:
      return opening ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EBADF:
      return kDosInvalidHandle;
    case EROFS:
      return kDosWriteProtected;
    case ETXTBSY:
    case EBUSY:
      return kDosSharingViolation;
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDosWriteFault;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return kDosAccessDenied;
    default:
      return kDosGeneralFailure;
  }
}

}  // namespace paginex
