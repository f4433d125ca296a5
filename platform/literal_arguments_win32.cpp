// The C runtime of MinGW expands wildcards in the arguments before main
// unless the program says otherwise; a program that takes "*" as data links
// this, and gets each argument as the user wrote it.
extern "C" {
int _dowildcard = 0;
}
