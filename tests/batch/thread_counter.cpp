// Preloaded into korvane-batch by a test: counts the threads the program creates and writes
// the count to the file that KORVANE_THREAD_COUNT names when the program ends.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>

namespace {

std::atomic<int> created{0};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    const int status = real(thread, attributes, start, argument);
    if (status == 0)
        ++created;
    return status;
}

__attribute__((destructor)) static void writeCount()
{
    if (const char* path = std::getenv("KORVANE_THREAD_COUNT")) {
        if (std::FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%d\n", created.load());
            std::fclose(file);
        }
    }
}
