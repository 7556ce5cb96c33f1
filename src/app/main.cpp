// Entry point of the catalogue and launcher.
int main() { return 0; }
