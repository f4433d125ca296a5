// On POSIX hosts the shell alone expands wildcards: the arguments reach the
// program as they were passed, with nothing to turn off.
