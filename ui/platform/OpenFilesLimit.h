#pragma once

// Raises the number of files the program may hold open to the most the
// system lets it: a comparison holds every file it compares open at once,
// and the usual first limit (1,024 on Linux) is far under what the system
// allows without asking. Where even that is too few, a file that cannot be
// opened says "too many open files". Windows's handles have no such limit.
void RaiseOpenFilesLimit();
