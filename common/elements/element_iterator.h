// The element iterator every element server hands out (IMVX_EP_ITERATOR,
// IMVX_EPDISC_ITERATOR): Next, Skip, Reset, Clone and FindElement over an
// ElementWalk that says what is walked. The answers that differ between
// servers are parameters (IteratorAnswers); the rest is common:
//   Next fills up to `count` items with VT_UNKNOWN elements (each with a
//   reference), leaves the rest VT_EMPTY, sets *fetched to the elements
//   handed out and answers S_OK even past the end;
//   Skip moves on (never past the end: the walk decides), Reset goes back
//   to the start, Clone hands out no copy;
//   FindElement answers S_OK with a reference, or the server's not-found
//   answer with *element null.
// An iterator without a walk answers every step but Reset and Clone with
// the server's no-walk answer. Header only: each server keeps its own copy,
// so no shared library resolves its code into a server's (which would keep
// that server from unloading).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "common/elements/elements.h"

namespace mfd::elements {

struct IteratorAnswers {
  HRESULT no_walk = E_FAIL;      // Next, Skip and FindElement without a walk
  HRESULT clone = S_OK;          // Clone
  HRESULT not_found = S_FALSE;   // FindElement without a match
};

// What an iterator steps over. Called from the iterator's methods only.
class ElementWalk {
 public:
  virtual ~ElementWalk() = default;
  // Puts the next element (with a reference) into the empty `item`; false
  // at the end, leaving it empty.
  virtual bool Next(VARIANT* item) = 0;
  virtual void Skip(ULONG count) = 0;
  virtual void Reset() = 0;
  // S_OK with a reference in *element, or S_FALSE.
  virtual HRESULT Find(int id, IMVX_ELEMENT** element) = 0;
};

// A walk over a list by index: `at(i)` gives element i, null past the end
// (the list may grow while it is walked); Skip stops at the end; Find
// compares the ids of the list's own elements.
class ListWalk final : public ElementWalk {
 public:
  using At = std::function<mfd::com::ComPtr<IMVX_ELEMENT>(std::size_t index)>;
  explicit ListWalk(At at) : at_(std::move(at)) {}

  bool Next(VARIANT* item) override {
    mfd::com::ComPtr<IMVX_ELEMENT> element = at_(position_);
    if (!element) return false;
    ++position_;
    item->vt = VT_UNKNOWN;
    item->punkVal = element.Detach();
    return true;
  }
  void Skip(ULONG count) override {
    for (ULONG i = 0; i < count && at_(position_); ++i) ++position_;
  }
  void Reset() override { position_ = 0; }
  HRESULT Find(int id, IMVX_ELEMENT** element) override {
    for (std::size_t i = 0;; ++i) {
      mfd::com::ComPtr<IMVX_ELEMENT> child = at_(i);
      if (!child) return S_FALSE;
      int child_id = 0;
      if (SUCCEEDED(child->get_ElementId(&child_id)) && child_id == id) {
        *element = child.Detach();
        return S_OK;
      }
    }
  }

 private:
  At at_;
  std::size_t position_ = 0;
};

// The iterator's methods over a walk, answering as `kAnswers` says;
// `Interface` is IMVX_EP_ITERATOR or an interface derived from it.
// Reference counting is the derived class's.
template <typename Interface, IteratorAnswers kAnswers>
class ElementIteratorImpl : public Interface {
 public:
  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (count > 0 && items == nullptr) return E_POINTER;
    for (ULONG i = 0; i < count; ++i) VariantInit(&items[i]);
    if (fetched != nullptr) *fetched = 0;
    ElementWalk* walk = Walk();
    if (walk == nullptr) return kAnswers.no_walk;
    ULONG handed = 0;
    while (handed < count && walk->Next(&items[handed])) ++handed;
    if (fetched != nullptr) *fetched = handed;
    return S_OK;
  }
  HRESULT Skip(ULONG count) override {
    ElementWalk* walk = Walk();
    if (walk == nullptr) return kAnswers.no_walk;
    walk->Skip(count);
    return S_OK;
  }
  HRESULT Reset() override {
    if (ElementWalk* walk = Walk()) walk->Reset();
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** copy) override {
    if (copy != nullptr) *copy = nullptr;
    return kAnswers.clone;
  }
  HRESULT FindElement(int id, IMVX_ELEMENT** element) override {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    ElementWalk* walk = Walk();
    if (walk == nullptr) return kAnswers.no_walk;
    return walk->Find(id, element) == S_OK ? S_OK : kAnswers.not_found;
  }

 protected:
  // Null: nothing to walk.
  virtual ElementWalk* Walk() = 0;
};

}  // namespace mfd::elements
