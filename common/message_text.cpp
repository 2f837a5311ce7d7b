/*
 * Looks up message texts through gettext and fills in their numbered places. The reader is one
 * atomic for the whole process, which translate() loads at each call, so a change takes effect
 * from the next lookup.
 */
#include "common/message_text.h"

#include <libintl.h>

#include <atomic>
#include <string>

namespace Korvane {

namespace {

constexpr const char* domain = "korvane";
std::atomic<MessageReader> messageReader{MessageReader::commandLine};

} // namespace

const char* translate(const char* english)
{
    if (messageReader.load(std::memory_order_relaxed) == MessageReader::desktop) {
        // gettext stores a context as "context\4text".
        const std::string key = std::string("desktop\4") + english;
        const char* polite = dgettext(domain, key.c_str());
        // dgettext returns the very pointer it was given when it finds no translation, so
        // comparing addresses is enough. That pointer belongs to the local key and must not be
        // returned.
        if (polite != key.c_str())
            return polite;
    }
    return dgettext(domain, english);
}

void setMessageReader(MessageReader reader)
{
    messageReader.store(reader, std::memory_order_relaxed);
}
std::string fillMessage(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    return fillMessage(pattern, std::span<const std::string_view>(args.begin(), args.size()));
}

std::string fillMessage(std::string_view pattern, std::span<const std::string_view> args)
{
    std::string text;
    text.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%' || i + 1 == pattern.size()) {
            text += c;
            continue;
        }
        const char next = pattern[i + 1];
        if (next == '%') {
            text += '%';
            ++i;
        } else if (next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < args.size()) {
            text += args[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            // A place without an argument stays as written: with one argument, "%3" gives "%" here
            // and "3" on the next turn.
            text += c;
        }
    }
    return text;
}

} // namespace Korvane
