#pragma once
// A small double-ended queue on a doubly linked list; the level map rotates its recycled rows
// through one. Not synchronised; main thread only.

#include <memory>
#include <optional>
#include <utility>

#include "engine/base/log.h"

namespace Common {

template <class T>
class LinkedNode {
public:
    explicit LinkedNode(T value) : Value(std::move(value)) {}

    T Value;
    LinkedNode* Pre = nullptr;   // towards the front; null at the front
    LinkedNode* Next = nullptr;  // towards the back; null at the back
};

template <class T>
class Dequeue {
public:
    Dequeue() = default;
    ~Dequeue() {
        while (first_) RemoveFirst();
    }
    Dequeue(const Dequeue&) = delete;
    Dequeue& operator=(const Dequeue&) = delete;

    void AddFirst(T value) {
        auto* node = new LinkedNode<T>(std::move(value));
        if (!first_) {
            first_ = last_ = node;
        } else {
            first_->Pre = node;
            node->Next = first_;
            first_ = node;
        }
        ++count_;
    }

    void AddLast(T value) {
        auto* node = new LinkedNode<T>(std::move(value));
        if (!last_) {
            first_ = last_ = node;
        } else {
            node->Pre = last_;
            last_->Next = node;
            last_ = node;
        }
        ++count_;
    }

    // The front value; nullopt with the error "Dequeue is null!" on an empty queue.
    std::optional<T> RemoveFirst() {
        if (!first_) return Empty();
        std::unique_ptr<LinkedNode<T>> node(first_);
        first_ = node->Next;
        if (first_)
            first_->Pre = nullptr;
        else
            last_ = nullptr;
        --count_;
        return std::move(node->Value);
    }

    // The back value; nullopt with the error "Dequeue is null!" on an empty queue.
    std::optional<T> RemoveLast() {
        if (!last_) return Empty();
        std::unique_ptr<LinkedNode<T>> node(last_);
        last_ = node->Pre;
        if (last_)
            last_->Next = nullptr;
        else
            first_ = nullptr;
        --count_;
        return std::move(node->Value);
    }

    int Count() const { return count_; }
    const LinkedNode<T>* First() const { return first_; }
    const LinkedNode<T>* Last() const { return last_; }

private:
    static std::optional<T> Empty() {
        engine::Log::Error("Dequeue is null!");
        return std::nullopt;
    }

    LinkedNode<T>* first_ = nullptr;
    LinkedNode<T>* last_ = nullptr;
    int count_ = 0;
};

}  // namespace Common
