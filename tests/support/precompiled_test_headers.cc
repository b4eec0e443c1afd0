// The program whose precompiled header every test program reuses (the test
// framework and the standard headers tests use most); it does nothing itself.
int main() { return 0; }
