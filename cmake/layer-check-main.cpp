// Links one layer of the game whole against the layers below it: the program
// is never run, it only has to link.
int main() { return 0; }
