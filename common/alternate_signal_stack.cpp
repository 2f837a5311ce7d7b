#include "common/alternate_signal_stack.h"

#include <algorithm>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace Korvane {

namespace {

// Room for the handler and for a sanitizer's own, with a guard page below.
constexpr std::size_t minimumSize = 128 * 1024;

class AlternateStack {
public:
    AlternateStack()
    {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        size_ = std::max(minimumSize, static_cast<std::size_t>(::sysconf(_SC_SIGSTKSZ))) + page;
        void* base = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            return; // the handlers run on the thread's own stack
        base_ = static_cast<char*>(base);
        ::mprotect(base_, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = base_ + page;
        stack.ss_size = size_ - page;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(base_, size_);
            base_ = nullptr;
        }
    }
    ~AlternateStack()
    {
        if (base_ == nullptr)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(base_, size_);
    }
    AlternateStack(const AlternateStack&) = delete;
    AlternateStack& operator=(const AlternateStack&) = delete;

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace

void useAlternateSignalStack()
{
#ifndef __SANITIZE_ADDRESS__ // the sanitizer gives every thread one of its own, for its larger handler
    thread_local AlternateStack stack;
#endif
}

} // namespace Korvane
