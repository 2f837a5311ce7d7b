#pragma once

#include "sampler/progress_display.h"

#include <memory>
#include <string>

namespace Korvane {

// The progress message of one sampler run: a prefix naming the run, the sampler's
// progress text after it, and a second line. The texts live here; a ProgressDisplay,
// when there is one, shows them.
class DispMessage {
public:
    explicit DispMessage(std::unique_ptr<ProgressDisplay> display = nullptr);

    // The message prefix; empty until SetMsg.
    std::string msg;

    // Sets the prefix to str + ": ".
    void SetMsg(const std::string& str);
    // label1 = msg + s, label2 = s2, then the display repaints. `done` of `total`
    // iterations feeds a progress bar where the display has one.
    void ShowMessage(const std::string& s, const std::string& s2, int done = 0, int total = 0);
    void Show();
    void Close();

    const std::string& label1Text() const noexcept { return label1_; }
    const std::string& label2Text() const noexcept { return label2_; }

private:
    std::string label1_ = "label1";
    std::string label2_ = "label2";
    std::unique_ptr<ProgressDisplay> display_;
};

} // namespace Korvane
