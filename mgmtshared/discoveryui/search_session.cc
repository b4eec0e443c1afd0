/*
 * Runs a search as a chain of phases on the dialog's thread: Start shows it and sets the timers,
 * Collect or StopSearch closes the device finding, and End waits, restores the commands and
 * returns to idle. The waits dispatch messages, so handlers re-enter the session in the middle of
 * these methods; phase_ is changed before a wait begins and decides what a re-entering call may
 * do. end_reported_ and cancelled_ carry news from those handlers to the waiting code, and Start
 * clears both.
 */
#include "mgmtshared/discoveryui/search_session.h"

#include <set>

#include "mgmtshared/discoveryui/device_query.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_loop.h"
#include "platform/win32/trace.h"

namespace mfd::discoveryui {
namespace {

constexpr UINT kAnimationMs = 250;

}  // namespace

SearchPlan BroadcastSearchPlan(UINT_PTR first_timer) {
  // A nonzero collect_after_ms makes Press collect instead of stop. In End the 101 ms timer sets
  // end_reported_, so the 3000 ms limit matters only if that timer message does not arrive.
  return SearchPlan{.first_timer = first_timer,
                    .start_pause = std::chrono::milliseconds(500),
                    .collect_after_ms = 3000,
                    .end_pause_ms = 101,
                    .end_limit = std::chrono::milliseconds(3000)};
}

SearchPlan ServiceSearchPlan(UINT_PTR first_timer) {
  return SearchPlan{.first_timer = first_timer, .end_limit = std::chrono::minutes(5)};
}

std::chrono::milliseconds SearchView::IdentificationLimit() const {
  return discoveryui::IdentificationLimit(kDefaultTimeOut);
}

SearchSession::SearchSession(CWnd& dialog, SearchSource& source, SearchView& view,
                             const SearchPlan& plan)
    : dialog_(dialog), source_(source), view_(view), plan_(plan) {}

void SearchSession::Press() {
  if (phase_ == Phase::kIdle) {
    Start();
  } else if (phase_ == Phase::kSearching) {
    if (plan_.collect_after_ms != 0) {
      Collect();
      return;
    }
    // With no report to come the flag is set here, or End would wait out end_limit, five minutes
    // for a service search.
    if (!source_.StopSearch()) end_reported_ = true;
    End();
  }
}

void SearchSession::ReportEnd() {
  end_reported_ = true;
  if (phase_ == Phase::kSearching) End();
}

void SearchSession::Cancel() {
  if (busy()) cancelled_ = true;
}

bool SearchSession::OnTimer(UINT_PTR id) {
  if (id == animation_timer()) {
    animation_.Advance();
  } else if (id == pause_timer()) {
    end_reported_ = true;
  } else if (id == collect_timer()) {
    Press();
  } else {
    return false;
  }
  return true;
}

void SearchSession::Start() {
  phase_ = Phase::kStarting;
  end_reported_ = false;
  cancelled_ = false;
  const bool ready = source_.PrepareSearch();
  if (plan_.start_pause.count() > 0) PumpMessagesFor(plan_.start_pause);
  view_.SearchBegins();
  // Press acts again only from here: a click dispatched during the start pause finds kStarting and
  // is dropped.
  phase_ = Phase::kSearching;
  dialog_.SetTimer(animation_timer(), kAnimationMs);
  if (plan_.collect_after_ms != 0) dialog_.SetTimer(collect_timer(), plan_.collect_after_ms);
  if (!ready || !source_.StartSearch()) {
    // No end of a run will be reported.
    end_reported_ = true;
    End();
  }
}

void SearchSession::Collect() {
  phase_ = Phase::kCollecting;
  dialog_.KillTimer(animation_timer());
  dialog_.KillTimer(collect_timer());
  view_.SearchCollects();
  // The responders are collected before Identify takes its deadline, so collecting them uses up
  // none of the identification's time.
  Identify(source_.CollectResponders());
  End();
}

void SearchSession::Identify(const std::vector<std::string>& responders) {
  const auto deadline = std::chrono::steady_clock::now() + view_.IdentificationLimit();
  bool quit = false;
  const std::function<bool()> stop = [&] {
    // quit latches: once it is set no more messages are dispatched. Cancel is tested after the
    // dispatch, so a click handled in this very call counts at once.
    quit = quit || !ui::DispatchQueuedMessages();
    return quit || cancelled_ || std::chrono::steady_clock::now() >= deadline;
  };
  // A device may answer the broadcast many times: each address once.
  std::set<std::string> identified;
  for (const std::string& responder : responders) {
    if (stop()) {
      Trace("SearchSession: identification ended early (cancelled, limit or quit)");
      return;
    }
    if (identified.insert(responder).second) view_.ListResponder(responder, stop);
  }
}

void SearchSession::End() {
  phase_ = Phase::kEnding;
  dialog_.KillTimer(animation_timer());
  dialog_.KillTimer(collect_timer());
  view_.EnableSearchCommands(false);
  if (plan_.end_pause_ms != 0) dialog_.SetTimer(pause_timer(), plan_.end_pause_ms);
  {
    CWaitCursor wait;
    if (!ui::PumpMessagesUntil([this] { return end_reported_; }, plan_.end_limit)) {
      Trace("SearchSession: the end of the search did not come in time");
    }
  }
  KillTimers();
  view_.EnableSearchCommands(true);
  // Idle comes before SearchEnded, so the view finds busy() false there.
  phase_ = Phase::kIdle;
  animation_.Reset();
  view_.SearchEnded();
}

void SearchSession::KillTimers() {
  for (UINT_PTR timer : {animation_timer(), pause_timer(), collect_timer()}) {
    dialog_.KillTimer(timer);
  }
}

}  // namespace mfd::discoveryui
