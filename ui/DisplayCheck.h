#pragma once
// Whether the display the window toolkit is about to open can be reached.
// Without this check the toolkit aborts with a message about reinstalling
// the application.

#include <string>

namespace pelorin {

// Empty when the window can open, or when the toolkit's platform is one this
// check does not know; otherwise what to tell the user (which display failed,
// how to get one). program: the name to suggest running under xvfb-run.
std::string DisplayProblem(const char* program);

}  // namespace pelorin
