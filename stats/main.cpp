/*
 * Hands the command line to stats_main, which does not return.
 */
#include "stats/statistics.h"

int main(int argc, char** argv) { stats::stats_main(argc, argv); }
