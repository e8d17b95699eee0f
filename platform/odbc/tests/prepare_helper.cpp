// A second process of the same root: using the root prepares it again.
#include <hb_testing.h>
extern "C" const char* HbRootPath(void);

int main() { return HbRootPath() ? 0 : 1; }
