#include <cstdio>
int main() { std::puts("ovalin-tool"); return 0; }
