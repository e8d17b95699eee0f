// A second process of the same root: using the root prepares it again.
extern "C" const char* HbRootPath(void);

int main() { return HbRootPath() ? 0 : 1; }
