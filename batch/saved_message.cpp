/*
 * Announces a saved file and flushes at once, so that a failed write shows here and not at some
 * later output.
 */
#include "batch/saved_message.h"

#include "common/message_text.h"
#include "common/safe_text.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace Korvane::batch {

bool tellSaved(std::ostream& messages, std::ostream& err, const std::string& path)
{
    // Texts the system defines itself: never translated.
    const std::string line = safeText(path) + " was saved.";
    // Cleared so that an older error is not quoted as the reason.
    errno = 0;
    messages << line << '\n' << std::flush;
    if (messages)
        return true;
    // Kept before the calls below can change errno.
    const int error = errno;
    messages.clear();
    err << "korvane-batch: "
        << fillMessage(translate("cannot write \"%1\" to standard output: %2"),
                       {line, error != 0 ? std::strerror(error) : translate("the write failed")})
        << '\n';
    return false;
}

} // namespace Korvane::batch
