/*
 * Hands the command line to reducer_main, which does not return.
 */
#include "reducer/reducer.h"

int main(int argc, char** argv) { reducer::reducer_main(argc, argv); }
