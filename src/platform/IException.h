#pragma once
// The exception family of the class library stand-in. The system throws none of its own; these
// come from the library parts (collections, profiles, file and device access) and carry the text
// that a message box shows.
#include <stdexcept>
#include <string>

class IException : public std::runtime_error
{
  public:
    explicit IException(const std::string& text, unsigned long errorId = 0)
        : std::runtime_error(text), m_ErrorId(errorId)
    {
    }
    const char* text() const noexcept { return what(); }
    unsigned long errorId() const noexcept { return m_ErrorId; }

  private:
    unsigned long m_ErrorId;
};

// A resource that is absent or cannot be reached: a profile key, a file, a device.
class IAccessError : public IException
{
  public:
    using IException::IException;
};

// An argument outside what the operation accepts.
class IInvalidParameter : public IException
{
  public:
    using IException::IException;
};

// An operation that is not allowed in the object's present state.
class IInvalidRequest : public IException
{
  public:
    using IException::IException;
};

// A collection position or cursor that does not name an element.
class IPositionInvalidException : public IException
{
  public:
    using IException::IException;
};
