// One search of a discovery dialog, from Start to the dialog's commands
// coming back: the session owns the search's timers (the animation's, the
// end pause's, the collection's), the start pause, the collection of
// broadcast responders, the end and its bounded wait, and the rules below
// for the dialog's handlers that run inside its waits. What finds the
// devices is a SearchSource; what the dialog lists and enables is its
// SearchView.
//
// Two plans use it. A broadcast search: the source sends and listens from
// Start on; after the collection time or a second Start its responders are
// collected and the view identifies each distinct address once, in order,
// on the dialog's thread; the end is a short pause. The identification is
// bounded as a whole by the view's IdentificationLimit and ends early on
// Cancel; while it waits for a device the dialog's messages are dispatched,
// so the dialog keeps painting and answering.
// A service search: the source asks a discovery service to search (the
// view lists what the service reports while it runs); a second Start asks
// it to stop; the end waits for the service's report that the run ended.
//
// Handlers inside the waits. Every wait of a search (the start pause, the
// collection, the end) dispatches this thread's messages, so the dialog's
// handlers run inside it. Only these may act on the search then:
//  - Press (a Start click; the collection timer does the same) starts when
//    idle and collects or stops when searching; while the search starts,
//    collects or ends it is ignored, so no search runs inside another.
//  - ReportEnd (the service's end of a run) ends a search that is
//    searching; while it collects or ends it only marks the end, which the
//    end's wait then sees; idle it does nothing.
//  - Cancel (the dialog's Cancel while busy) gives the identification up,
//    also inside a request; the search then ends as usual.
//  - busy() holds from Start until the end is over: the dialog ignores its
//    close box meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "mgmtshared/discoveryui/search_state.h"
#include "platform/ui/wnd.h"

namespace mfd::discoveryui {

// What finds the devices.
class SearchSource {
 public:
  // Before the search shows: starts a broadcast, or prepares a service's
  // search (its settings). False when the search cannot run: it then ends
  // as soon as it began.
  virtual bool PrepareSearch() = 0;
  // Once the search shows: starts a service's search; false when refused.
  virtual bool StartSearch() { return true; }
  // A second Start of a service search; false when no end of the run will
  // be reported.
  virtual bool StopSearch() { return false; }
  // The responders of a broadcast search worth identifying, once its
  // listening is over (the wait dispatches messages).
  virtual std::vector<std::string> CollectResponders() { return {}; }

 protected:
  ~SearchSource() = default;
};

// What the dialog shows and enables.
class SearchView {
 public:
  // The search begins: the dialog's commands off, its texts, an empty list.
  virtual void SearchBegins() = 0;
  // The responders are about to be collected: Start off.
  virtual void SearchCollects() {}
  // Identifies one collected responder and lists it when it is wanted.
  // `stop` is for the identification's requests (DeviceQuery): asked while
  // they wait, it dispatches the dialog's messages and holds once the
  // identification is to end (Cancel, the limit, WM_QUIT).
  virtual void ListResponder(const std::string& /*address*/,
                             const std::function<bool()>& /*stop*/) {}
  // How long the identification of the collected responders may take.
  virtual std::chrono::milliseconds IdentificationLimit() const;
  // The end's wait begins (false) or is over (true): the commands and the
  // status text.
  virtual void EnableSearchCommands(bool on) = 0;
  // The search is over (the session is idle again).
  virtual void SearchEnded() = 0;

 protected:
  ~SearchView() = default;
};

struct SearchPlan {
  // Three timer ids from here: the animation, the end pause, the collection.
  UINT_PTR first_timer = 0;
  // Messages dispatched between PrepareSearch and the search showing.
  std::chrono::milliseconds start_pause{0};
  // A broadcast's listening time before its collection; 0: no collection
  // (a service search).
  UINT collect_after_ms = 0;
  // The end pause; 0: the end waits for ReportEnd.
  UINT end_pause_ms = 0;
  // Bounds the end's wait should its pause or report never come.
  std::chrono::milliseconds end_limit{0};
};

// A broadcast search: 500 ms start pause, collection after 3 s, a 101 ms
// end pause bounded by 3 s.
SearchPlan BroadcastSearchPlan(UINT_PTR first_timer);
// A service search: the end waits for the service's report, at most 5 min.
SearchPlan ServiceSearchPlan(UINT_PTR first_timer);

class SearchSession {
 public:
  SearchSession(CWnd& dialog, SearchSource& source, SearchView& view, const SearchPlan& plan);
  SearchSession(const SearchSession&) = delete;
  SearchSession& operator=(const SearchSession&) = delete;

  // At the dialog's opening: the animation's images (FALSE when a bitmap is
  // missing).
  BOOL CreateAnimation() { return animation_.Create(dialog_); }
  CImageList& small_images() { return animation_.small_images(); }

  bool idle() const { return phase_ == Phase::kIdle; }
  bool searching() const { return phase_ == Phase::kSearching; }
  bool busy() const { return phase_ != Phase::kIdle; }

  // Start: starts, collects or stops as the rules above say.
  void Press();
  // The service reported the end of a run.
  void ReportEnd();
  // The dialog's Cancel; nothing when idle.
  void Cancel();
  // The dialog's WM_TIMER; false for a timer that is not the session's.
  bool OnTimer(UINT_PTR id);
  // The dialog's WM_PAINT.
  void Paint() { animation_.Paint(); }

 private:
  enum class Phase { kIdle, kStarting, kSearching, kCollecting, kEnding };

  UINT_PTR animation_timer() const { return plan_.first_timer; }
  UINT_PTR pause_timer() const { return plan_.first_timer + 1; }
  UINT_PTR collect_timer() const { return plan_.first_timer + 2; }

  void Start();
  void Collect();
  void Identify(const std::vector<std::string>& responders);
  void End();
  void KillTimers();

  CWnd& dialog_;
  SearchSource& source_;
  SearchView& view_;
  const SearchPlan plan_;
  SearchAnimation animation_;
  Phase phase_ = Phase::kIdle;
  bool end_reported_ = false;
  bool cancelled_ = false;
};

}  // namespace mfd::discoveryui
