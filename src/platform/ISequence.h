#pragma once
// Ordered collections with 1-based positions and cursors. The elements live in one contiguous
// block: appending is amortised constant, reading a position is constant, and inserting or
// removing shifts the tail with one memmove-like step (no node per element, so a track of a
// million events costs a million elements and nothing more).
#include "platform/IException.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

template <class Element> class ISequence
{
  public:
    using value_type = Element;
    using iterator = typename std::vector<Element>::iterator;
    using const_iterator = typename std::vector<Element>::const_iterator;

    // A cursor names one position of one collection; position 0 means "not valid". Adding or
    // removing elements does not move a cursor's position number.
    class Cursor
    {
      public:
        explicit Cursor(const ISequence& sequence) : m_Sequence(&sequence) {}

        bool setToFirst() { return setTo(1); }
        bool setToLast() { return setTo(m_Sequence->numberOfElements()); }
        bool setToNext() { return m_Position != 0 ? setTo(m_Position + 1) : false; }
        bool setToPrevious() { return m_Position != 0 ? setTo(m_Position - 1) : false; }
        bool setToPosition(std::size_t position) { return setTo(position); }
        void invalidate() { m_Position = 0; }
        bool isValid() const { return m_Position >= 1 && m_Position <= m_Sequence->numberOfElements(); }
        std::size_t position() const { return m_Position; }
        const ISequence& sequence() const { return *m_Sequence; }

      private:
        bool setTo(std::size_t position)
        {
            m_Position = (position >= 1 && position <= m_Sequence->numberOfElements()) ? position : 0;
            return m_Position != 0;
        }
        const ISequence* m_Sequence;
        std::size_t m_Position = 0;
    };

    ISequence() = default;
    explicit ISequence(std::vector<Element> elements) : m_Elements(std::move(elements)) {}
    ISequence(std::initializer_list<Element> elements) : m_Elements(elements) {}
    virtual ~ISequence() = default;
    ISequence(const ISequence&) = default;
    ISequence(ISequence&&) noexcept = default;
    ISequence& operator=(const ISequence&) = default;
    ISequence& operator=(ISequence&&) noexcept = default;

    std::size_t numberOfElements() const { return m_Elements.size(); }
    bool isEmpty() const { return m_Elements.empty(); }
    Cursor newCursor() const { return Cursor(*this); }

    // Adding.
    void add(const Element& element) { m_Elements.push_back(element); }
    void add(Element&& element) { m_Elements.push_back(std::move(element)); }
    void addAsLast(const Element& element) { m_Elements.push_back(element); }
    void addAsFirst(const Element& element) { m_Elements.insert(m_Elements.begin(), element); }
    // position may be 1 .. numberOfElements() + 1; the new element takes that position.
    void addAtPosition(std::size_t position, const Element& element)
    {
        if (position < 1 || position > m_Elements.size() + 1)
            throwPosition(position);
        m_Elements.insert(m_Elements.begin() + static_cast<std::ptrdiff_t>(position - 1), element);
    }
    // Inserts after (or before) the cursor's element and moves the cursor to the new element.
    void addAsNext(const Element& element, Cursor& cursor)
    {
        const std::size_t at = checked(cursor) + 1;
        addAtPosition(at, element);
        cursor.setToPosition(at);
    }
    void addAsPrevious(const Element& element, Cursor& cursor)
    {
        const std::size_t at = checked(cursor);
        addAtPosition(at, element);
        cursor.setToPosition(at);
    }
    void reserve(std::size_t count) { m_Elements.reserve(count); }

    // Reading.
    Element& elementAtPosition(std::size_t position) { return m_Elements[index(position)]; }
    const Element& elementAtPosition(std::size_t position) const { return m_Elements[index(position)]; }
    Element& elementAt(const Cursor& cursor) { return m_Elements[checked(cursor) - 1]; }
    const Element& elementAt(const Cursor& cursor) const { return m_Elements[checked(cursor) - 1]; }
    Element& firstElement() { return elementAtPosition(1); }
    const Element& firstElement() const { return elementAtPosition(1); }
    Element& lastElement() { return elementAtPosition(m_Elements.size()); }
    const Element& lastElement() const { return elementAtPosition(m_Elements.size()); }

    // Replacing.
    void replaceAtPosition(std::size_t position, const Element& element)
    {
        m_Elements[index(position)] = element;
    }
    void replaceAt(const Cursor& cursor, const Element& element)
    {
        m_Elements[checked(cursor) - 1] = element;
    }

    // Removing. Removing at a cursor leaves it on the element that moved into its place (or
    // invalid when it was the last one).
    void removeAtPosition(std::size_t position)
    {
        m_Elements.erase(m_Elements.begin() + static_cast<std::ptrdiff_t>(index(position)));
    }
    void removeAt(Cursor& cursor)
    {
        const std::size_t at = checked(cursor);
        removeAtPosition(at);
        cursor.setToPosition(at);
    }
    void removeFirst() { removeAtPosition(1); }
    void removeLast() { removeAtPosition(m_Elements.size()); }
    // Removes positions first .. last inclusive in one step.
    void removeRange(std::size_t first, std::size_t last)
    {
        if (first > last)
            return;
        index(first);
        index(last);
        m_Elements.erase(m_Elements.begin() + static_cast<std::ptrdiff_t>(first - 1),
                         m_Elements.begin() + static_cast<std::ptrdiff_t>(last));
    }
    // Removes every element for which the predicate holds, keeping the order of the rest; returns the count.
    template <class Predicate> std::size_t removeAll(Predicate predicate)
    {
        const std::size_t before = m_Elements.size();
        std::erase_if(m_Elements, predicate);
        return before - m_Elements.size();
    }
    void removeAll() { m_Elements.clear(); }

    // Iteration for standard algorithms.
    iterator begin() { return m_Elements.begin(); }
    iterator end() { return m_Elements.end(); }
    const_iterator begin() const { return m_Elements.begin(); }
    const_iterator end() const { return m_Elements.end(); }
    std::vector<Element>& elements() { return m_Elements; }
    const std::vector<Element>& elements() const { return m_Elements; }

    bool operator==(const ISequence& other) const { return m_Elements == other.m_Elements; }

  private:
    std::size_t index(std::size_t position) const
    {
        if (position < 1 || position > m_Elements.size())
            throwPosition(position);
        return position - 1;
    }
    std::size_t checked(const Cursor& cursor) const
    {
        if (&cursor.sequence() != this || !cursor.isValid())
            throw IPositionInvalidException("The cursor does not name an element of this collection");
        return cursor.position();
    }
    [[noreturn]] void throwPosition(std::size_t position) const
    {
        throw IPositionInvalidException("Position " + std::to_string(position) + " is outside 1.." +
                                        std::to_string(m_Elements.size()));
    }

    std::vector<Element> m_Elements;
};

// The linked sequence of the class library: the same contract, kept in the same contiguous form.
template <class Element> class ILinkedSequence : public ISequence<Element>
{
  public:
    using ISequence<Element>::ISequence;
};

// Visits every element through a cursor, in the class library's style.
#define forICursor(cursor) for ((cursor).setToFirst(); (cursor).isValid(); (cursor).setToNext())
