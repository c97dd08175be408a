// The one message-box and progress layer of the suite.
//
// The libraries (translator, serial link) and the model show their boxes and progress windows
// through this layer and never link a GUI toolkit. Its default form is headless: a box's text
// goes to stderr and the box takes the answer scripted for it (tests script answers), or else
// the answer that ends the operation safely (Cancel, then No, then OK, then Abort), so that no
// headless run loops on a Retry. The editor and the simulator install a Qt form at start-up
// with setBackend().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tw4800::ui {

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Icon { None, Information, Warning, Error, Question };

// Answers carry the numbers of the Win32 box results, which the callers compare with.
enum Answer : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct Message {
  std::string text;   // UTF-8
  std::string title;  // UTF-8; empty: the application's title
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::None;
  int defaultButton = 0;  // 0-based position of the default button
  bool systemModal = false;
};

// Shows a box and returns its answer.
int messageBox(const Message& m);
int messageBox(const std::string& text, const std::string& title = {}, Buttons buttons = Buttons::Ok,
               Icon icon = Icon::None);

// One look at a watched operation.
struct ProgressState {
  bool done = false;  // true: the window ends
  int percent = 0;    // 0..100
  std::string text;   // the text above the bar
};

struct ProgressSpec {
  std::string title;
  int periodMs = 1000;                  // how often `poll` is called
  std::function<ProgressState()> poll;  // called on the showing thread
  std::string initialText;              // shown, at 0 percent, until the first look
  bool userCanClose = false;
};

// Shows a modal progress window that calls `poll` every period (the first call after one
// period) until it reports done. Returns when the window has ended.
void runProgress(const ProgressSpec& spec);

// The form that shows boxes and progress windows.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual int messageBox(const Message& m) = 0;
  virtual void runProgress(const ProgressSpec& spec) = 0;
};

// Installs a form (nullptr: the headless form again). The caller keeps ownership.
void setBackend(Backend* backend);

// ---- The headless form's test hooks ----

// Answers for the next boxes, in order; a box with no scripted answer takes the safe answer.
void scriptAnswers(std::vector<int> answers);
// Every box shown through the headless form since the last clear.
std::vector<Message> shownMessages();
void clearShown();
// Overrides the period of headless progress windows (0: use the period each window asks for).
void setHeadlessProgressPeriod(int ms);
// When false, the headless form does not print boxes to stderr.
void setHeadlessEcho(bool echo);

// The answer that ends an operation safely for these buttons.
int safeAnswer(Buttons buttons);

}  // namespace tw4800::ui
