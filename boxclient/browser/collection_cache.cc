/*
 * Keeps fetched collections in a list searched by box and parent. Load fills it from the back end;
 * Find, Count and RestorePassword read only what Load stored and never fetch.
 */
#include "boxclient/browser/collection_cache.h"

#include <cstring>

void ZeroText(std::string* text) {
  if (text->empty()) return;
  // Without volatile, the compiler could drop these writes as dead stores before clear().
  volatile char* bytes = text->data();
  for (std::size_t i = 0; i < text->size(); ++i) bytes[i] = 0;
  text->clear();
}

CollectionCache::Node::~Node() { ZeroText(&password); }

CollectionCache::Node* CollectionCache::FindNode(int box, int parent) const {
  for (const auto& node : nodes_) {
    if (node->box == box && node->parent == parent) return node.get();
  }
  return nullptr;
}

bool CollectionCache::Load(int box, int parent, const std::string& password,
                           CSHLIBException* error) {
  BoxSelection where;
  where.box = static_cast<DWORD>(box);
  where.password = password;
  CollectionList fetched;
  const bool got = TheBackEnd().GetCollectionByTime(where, static_cast<DWORD>(parent), nullptr,
                                                    error, &fetched) != nullptr;
  // Comes before the result test so that a failed fetch wipes this copy too.
  ZeroText(&where.password);
  // Leaves an earlier node for the key untouched.
  if (!got) return false;
  Node* node = FindNode(box, parent);
  if (node == nullptr) {
    nodes_.push_back(std::make_unique<Node>());
    node = nodes_.back().get();
    node->box = box;
    node->parent = parent;
  }
  node->collection = std::move(fetched);
  // Zeroed first, since the assignment may release the old buffer with its text still in it.
  ZeroText(&node->password);
  node->password = password;
  return true;
}

// The node keeps ownership; look the pointer up again after a Load of the same key or a Clear.
BOX_COLLECTION_ENTRY* CollectionCache::Find(int box, int parent) const {
  const Node* node = FindNode(box, parent);
  return node != nullptr ? node->collection.entries.get() : nullptr;
}

int CollectionCache::Count(int box, int parent) const {
  const Node* node = FindNode(box, parent);
  return node != nullptr ? static_cast<int>(node->collection.count) : 0;
}

bool CollectionCache::RestorePassword(int box, int parent, std::string* password) const {
  const Node* node = FindNode(box, parent);
  if (node == nullptr) return false;
  *password = node->password;
  return true;
}

void CollectionCache::Clear() { nodes_.clear(); }
