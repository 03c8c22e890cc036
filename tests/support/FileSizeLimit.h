#pragma once

#include <sys/resource.h>

#include <csignal>

namespace qlk::test {

// While the object lives, no file of this process grows beyond `bytes`: a
// full disk, seen from here. A write past the limit fails with EFBIG ("File
// too large") instead of raising SIGXFSZ. `ok()` is false when the limit
// could not be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            return;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        set_ = true;
    }
    ~FileSizeLimit() {
        if (!set_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
    bool set_ = false;
    bool ok_ = false;
};

}  // namespace qlk::test
