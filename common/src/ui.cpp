/*
 * Sends message boxes and progress waits to the installed backend, or to a headless one while none
 * is set. The headless backend answers from a script queue, front first, then with the safe answer
 * for the buttons, and records each message it is given. One mutex guards its queue and record;
 * the backend pointer and the headless switches are atomics.
 */
#include "tw4800/ui.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace tw4800::ui {
namespace {

struct Headless final : Backend {
  std::mutex mu;
  std::deque<int> script;
  std::vector<Message> shown;
  std::atomic<int> periodOverride{0};
  std::atomic<bool> echo{true};

  int messageBox(const Message& m) override {
    int answer;
    {
      // The lock ends before the echo, so slow output to stderr does not hold up other threads.
      std::lock_guard lock(mu);
      shown.push_back(m);
      if (!script.empty()) {
        answer = script.front();
        script.pop_front();
      } else {
        answer = safeAnswer(m.buttons);
      }
    }
    if (echo) std::fprintf(stderr, "[%s] %s -> %d\n", m.title.c_str(), m.text.c_str(), answer);
    return answer;
  }

  void runProgress(const ProgressSpec& spec) override {
    if (!spec.poll) return;
    const int override = periodOverride.load();
    const int period = override > 0 ? override : spec.periodMs;
    for (;;) {
      // Waits before the first poll too, and at least 1 ms, so a period of 0 does not become a
      // busy loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(period > 0 ? period : 1));
      if (spec.poll().done) return;
    }
  }
};

Headless& headless() {
  static Headless h;
  return h;
}

std::atomic<Backend*> g_backend{nullptr};

Backend& current() {
  // One load serves both the test and the use, so a change to null in between cannot be
  // dereferenced.
  Backend* b = g_backend.load();
  return b ? *b : headless();
}

}  // namespace

int safeAnswer(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok: return kOk;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return kCancel;
    case Buttons::YesNo: return kNo;
    case Buttons::AbortRetryIgnore: return kAbort;
  }
  return kCancel;
}

int messageBox(const Message& m) { return current().messageBox(m); }

int messageBox(const std::string& text, const std::string& title, Buttons buttons, Icon icon) {
  Message m;
  m.text = text;
  m.title = title;
  m.buttons = buttons;
  m.icon = icon;
  return messageBox(m);
}

void runProgress(const ProgressSpec& spec) { current().runProgress(spec); }

// Keeps the bare pointer, so the backend must outlive its use; null brings the headless one back.
void setBackend(Backend* backend) { g_backend.store(backend); }

void scriptAnswers(std::vector<int> answers) {
  auto& h = headless();
  std::lock_guard lock(h.mu);
  h.script.assign(answers.begin(), answers.end());
}

std::vector<Message> shownMessages() {
  auto& h = headless();
  std::lock_guard lock(h.mu);
  return h.shown;
}

void clearShown() {
  auto& h = headless();
  std::lock_guard lock(h.mu);
  h.shown.clear();
  h.script.clear();
}

void setHeadlessProgressPeriod(int ms) { headless().periodOverride = ms; }
void setHeadlessEcho(bool echo) { headless().echo = echo; }

}  // namespace tw4800::ui
