/*
 * Composes the two lines of a progress message and keeps them readable even without a display.
 * When one is attached, it receives the lines together with the iteration counts.
 */
#include "sampler/disp_message.h"

#include <utility>

namespace Korvane {

DispMessage::DispMessage(std::unique_ptr<ProgressDisplay> display) : display_(std::move(display)) {}

void DispMessage::SetMsg(const std::string& str)
{
    msg = str + ": ";
}

void DispMessage::ShowMessage(const std::string& s, const std::string& s2, int done, int total)
{
    label1_ = msg + s;
    label2_ = s2;
    if (display_)
        display_->update(label1_, label2_, done, total);
}

void DispMessage::Show()
{
    if (display_)
        display_->show();
}

void DispMessage::Close()
{
    if (display_)
        display_->close();
}

} // namespace Korvane
