#include "common/alternate_signal_stack.h"

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Korvane {

namespace {

// Room for the handler and for a sanitizer's own, with a guard page below.
constexpr std::size_t minimumSize = 128 * 1024;

std::size_t pageSize()
{
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t mappingSize()
{
    return std::max(minimumSize, static_cast<std::size_t>(::sysconf(_SC_SIGSTKSZ))) + pageSize();
}

// Run as its thread ends: the stack is taken off before it is unmapped.
void releaseStack(void* base)
{
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ::munmap(base, mappingSize());
}

// A key rather than a thread_local object: glibc registers a thread_local destructor with
// memory of its own and aborts the program when none is left, as in a run near its
// address-space limit; a key's destructor needs none.
pthread_key_t stackKey;
bool keyMade = false;

void makeKey()
{
    keyMade = ::pthread_key_create(&stackKey, releaseStack) == 0;
}

} // namespace

void useAlternateSignalStack()
{
#ifndef __SANITIZE_ADDRESS__ // the sanitizer gives every thread one of its own, for its larger handler
    static pthread_once_t once = PTHREAD_ONCE_INIT;
    ::pthread_once(&once, makeKey);
    if (!keyMade || ::pthread_getspecific(stackKey) != nullptr)
        return; // without a key the handlers run on the thread's own stack
    const std::size_t size = mappingSize();
    void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (base == MAP_FAILED)
        return;
    const std::size_t page = pageSize();
    ::mprotect(base, page, PROT_NONE);
    stack_t stack{};
    stack.ss_sp = static_cast<char*>(base) + page;
    stack.ss_size = size - page;
    if (::sigaltstack(&stack, nullptr) != 0 || ::pthread_setspecific(stackKey, base) != 0) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(base, size);
    }
#endif
}

} // namespace Korvane
