// The exception types of the drawing model and its readers and writers.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrane {

// Base of every failure that a load or save reports for one file.
class EsgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reader or writer for a format or version that is not built yet.
class ENotAvailable : public EsgError {
 public:
  using EsgError::EsgError;
};

}  // namespace kestrane
