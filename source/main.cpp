// The process entry. It lives apart from app.cpp only so that the tests can link the program's
// own code next to a test runner's entry.
#include "app.hpp"

int main()
{
    return app::processEntry();
}
