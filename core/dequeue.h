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
    ~Dequeue() { Clear(); }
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

    // Unlinks every value, front to back.
    void Clear() {
        while (first_) RemoveFirst();
    }

    int Count() const { return count_; }
    LinkedNode<T>* First() { return first_; }
    LinkedNode<T>* Last() { return last_; }
    const LinkedNode<T>* First() const { return first_; }
    const LinkedNode<T>* Last() const { return last_; }

    // Front-to-back walk over the values.
    template <class Node, class Value>
    class Iterator {
    public:
        explicit Iterator(Node* node) : node_(node) {}
        Value& operator*() const { return node_->Value; }
        Value* operator->() const { return &node_->Value; }
        Iterator& operator++() {
            node_ = node_->Next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        Node* node_;
    };
    Iterator<LinkedNode<T>, T> begin() { return Iterator<LinkedNode<T>, T>(first_); }
    Iterator<LinkedNode<T>, T> end() { return Iterator<LinkedNode<T>, T>(nullptr); }
    Iterator<const LinkedNode<T>, const T> begin() const { return Iterator<const LinkedNode<T>, const T>(first_); }
    Iterator<const LinkedNode<T>, const T> end() const { return Iterator<const LinkedNode<T>, const T>(nullptr); }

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
