#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace Korvane {

// The text of a message in the user's language (LC_MESSAGES), looked up in the "korvane"
// catalogue; the English text is the key and is returned when no translation is installed.
// Every message a person reads goes through here, so that one catalogue holds them all.
const char* translate(const char* english);

// Marks a text for the catalogue where it is stored before being translated.
#define KORVANE_NOOP_TRANSLATE(text) text

// `pattern` with %1 … %9 replaced by the given texts, so that a translation may put the
// file name, line and number where its language wants them. "%%" gives one "%".
std::string fillMessage(std::string_view pattern, std::initializer_list<std::string_view> args);
std::string fillMessage(std::string_view pattern, std::span<const std::string_view> args);

// Who reads the messages. The desktop program's message boxes address the user politely
// where a language tells the registers apart; the command line is terse. The core's
// messages are shown by both, so the catalogue holds them twice: as they are and under
// the context "desktop", which translate() prefers once the desktop is the reader.
enum class MessageReader { commandLine, desktop };
void setMessageReader(MessageReader reader);

} // namespace Korvane
