// The fake encoder of the run's figures: it exits at once, taking none of
// its arguments, so that what a file costs is the start and the end of a
// process, and what the program adds to them. Linked statically where the
// build allows it (no sanitizer): no loader and no shared library to map,
// the cheapest process there is, beside which the program's own work a
// file shows the most.

int
main()
{
	return 0;
}
