#pragma once
// What the shared test main sets up for every test program.

#include <string>

namespace kestu::test {

// A temporary folder made for this test program; home/, data/ and runtime/ inside it are the layer's folders.
const std::string& TestRoot();

}  // namespace kestu::test
