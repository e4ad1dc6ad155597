#pragma once
// Error types of the socket library. Messages are the library's own texts; the note of an
// assertion is appended in square brackets.
#include <stdexcept>
#include <string>

namespace Tavrel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArgumentNullError : public std::invalid_argument {
public:
    explicit ArgumentNullError(const std::string& paramName)
        : std::invalid_argument(paramName), _paramName(paramName) {}
    const std::string& ParamName() const { return _paramName; }

private:
    std::string _paramName;
};

class ArgumentOutOfRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ObjectDisposedError : public std::logic_error {
public:
    explicit ObjectDisposedError(const std::string& objectName)
        : std::logic_error(objectName + " has been disposed and can no longer be used") {}
};

}  // namespace Tavrel

namespace Pelorin {

// Malformed input from a peer or a byte stream: a length that cannot be, or a count past the data.
class ProtocolError : public Tavrel::Error {
public:
    using Tavrel::Error::Error;
};

class EndOfStreamError : public ProtocolError {
public:
    EndOfStreamError() : ProtocolError("Unable to read beyond the end of the stream.") {}
};

// A socket call that failed; the text is the platform's.
class SocketError : public Tavrel::Error {
public:
    SocketError(int code, const std::string& text) : Tavrel::Error(text), _code(code) {}
    int ErrorCode() const { return _code; }

private:
    int _code;
};

}  // namespace Pelorin
