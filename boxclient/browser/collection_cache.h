// The browser's cache of the collections it fetched, one per (box, parent)
// key with the box password that opened it, so that the tree, the list and
// the thumbnail loader reach a collection again without asking the device.
//
// A key occurs once: a new fetch of a cached key replaces its node in
// place. Nodes go all together (Clear, or the cache's end). Every copy of a
// password the cache holds is zeroed when its node lets it go.
//
// Threads: the browser's thread changes the cache; the loader reads it
// while the browser ignores input (no lock).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "boxclient/backend_data.h"

class CollectionCache {
 public:
  CollectionCache() = default;
  ~CollectionCache() { Clear(); }
  CollectionCache(const CollectionCache&) = delete;
  CollectionCache& operator=(const CollectionCache&) = delete;

  // Fetches the collection of `parent` (0: the top level) in `box` with
  // `password` and caches it: true. A fetch that fails, or answers no
  // block, caches nothing and answers false; `error` then holds the code
  // (0 for an answer without a block).
  bool Load(int box, int parent, const std::string& password, CSHLIBException* error);
  // The cached collection, or NULL.
  BOX_COLLECTION_ENTRY* Find(int box, int parent) const;
  // Its entry count, or 0.
  int Count(int box, int parent) const;
  // Copies the password of a cached key into `*password`: true; false when
  // the key is not cached (`*password` unchanged).
  bool RestorePassword(int box, int parent, std::string* password) const;
  std::size_t size() const { return nodes_.size(); }
  // Frees every node, zeroing its password.
  void Clear();

 private:
  struct Node {
    ~Node();
    int box = 0;
    int parent = 0;
    CollectionList collection;
    std::string password;
  };
  Node* FindNode(int box, int parent) const;

  std::vector<std::unique_ptr<Node>> nodes_;  // in the order of first fetch
};

// Overwrites the bytes of `text` with zeros (not optimised away) and
// empties it.
void ZeroText(std::string* text);
