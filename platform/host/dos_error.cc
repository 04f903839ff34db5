/*
 * Translates host errno values into DOS error numbers and ends the program by throwing, so
 * destructors run on the way out to the catcher.
 */
#include "platform/host/dos_error.h"

#include <cerrno>

namespace dos {

int ErrorFromErrno(int err, bool forPath) {
  switch (err) {
    case 0: return 0;
    case ENOENT: return forPath ? kPathNotFound : kFileNotFound;
    // These mean the path itself cannot be resolved, so the answer is 3 whatever `forPath` says.
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return kAccessDenied;
    case EBADF: return kBadHandle;
    case ENOMEM: return kNotEnoughMemory;
    case EXDEV: return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskWrite;
    case EIO: return kDiskRead;
    default: return kAccessDenied;
  }
}

void Halt(int code) { throw ProgramExit{code}; }

}  // namespace dos
