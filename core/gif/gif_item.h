#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gif/gif_types.h"

namespace avuz {

class Stream;

// An element of a GIF stream; it knows the image it belongs to.
class TGIFItem {
public:
  explicit TGIFItem(TGIFImage* image) : image_(image) {}
  virtual ~TGIFItem() = default;
  TGIFItem(const TGIFItem&) = delete;
  TGIFItem& operator=(const TGIFItem&) = delete;

  TGIFImage* Image() const { return image_; }
  virtual TGIFFileVersion RequiredVersion() const { return fv87a; }
  // Forwards a tolerated condition to the owning image with this item as sender.
  virtual void Diagnose(int severity, const std::string& message) const;
  virtual void SaveToStream(Stream& stream) = 0;
  virtual void LoadFromStream(Stream& stream) = 0;

private:
  TGIFImage* image_;
};

// An ordered list that owns its items.
template <typename Item>
class TGIFList {
public:
  explicit TGIFList(TGIFImage* image) : image_(image) {}
  virtual ~TGIFList() { Clear(); }
  TGIFList(const TGIFList&) = delete;
  TGIFList& operator=(const TGIFList&) = delete;

  TGIFImage* Image() const { return image_; }
  int Count() const { return int(items_.size()); }
  Item& Items(int index) const { return *items_.at(CheckedIndex(index)); }
  Item& operator[](int index) const { return Items(index); }

  int Add(std::unique_ptr<Item> item) {
    items_.push_back(std::move(item));
    return Count() - 1;
  }
  void Insert(int index, std::unique_ptr<Item> item) {
    if (index < 0 || index > Count())
      throw std::out_of_range("List index out of bounds");
    items_.insert(items_.begin() + index, std::move(item));
  }
  // Removes and frees the item.
  void Delete(int index) {
    // Take it out first: its destructor may look at the list.
    std::unique_ptr<Item> item = std::move(items_.at(CheckedIndex(index)));
    items_.erase(items_.begin() + index);
  }
  void Move(int from, int to) {
    std::unique_ptr<Item> item = std::move(items_.at(CheckedIndex(from)));
    items_.erase(items_.begin() + from);
    Insert(to, std::move(item));
  }
  // Removes the item without freeing it: the caller owns it.
  std::unique_ptr<Item> Remove(Item& item) {
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (items_[i].get() == &item) {
        std::unique_ptr<Item> owned = std::move(items_[i]);
        items_.erase(items_.begin() + std::ptrdiff_t(i));
        return owned;
      }
    }
    return nullptr;
  }
  int IndexOf(const Item& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == &item)
        return int(i);
    return -1;
  }
  // From the back: removing from the front moves every later item each time.
  void Clear() {
    while (!items_.empty())
      Delete(Count() - 1);
  }
  // Writing packs derived flags into the items but changes no content.
  void SaveToStream(Stream& stream) const {
    for (const auto& item : items_)
      item->SaveToStream(stream);
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0 || index >= Count())
      throw std::out_of_range("List index out of bounds");
    return std::size_t(index);
  }

  TGIFImage* image_;
  std::vector<std::unique_ptr<Item>> items_;
};

} // namespace avuz
