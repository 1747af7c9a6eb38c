/* Loads one MIDI file once with libsmf's smf_load, as bench/load_compare.sh runs it beside our
 * reader, each in a process of its own. Prints one line: the events loaded, the nanoseconds the
 * load took on the clock and in CPU time (the process's, the kernel's work for it included), and
 * the resident memory it added (bytes), or a message and exit 1 when it refused the file. */
#include <smf.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long residentBytes(void)
{
    long pages = 0;
    long resident = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == NULL)
        return 0;
    if (fscanf(statm, "%ld %ld", &pages, &resident) != 2)
        resident = 0;
    fclose(statm);
    return resident * sysconf(_SC_PAGESIZE);
}

static double seconds(clockid_t clock)
{
    struct timespec now;
    clock_gettime(clock, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FILE.mid\n", argv[0]);
        return 2;
    }
    const long before = residentBytes();
    const double start = seconds(CLOCK_MONOTONIC);
    const double startCpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    smf_t* smf = smf_load(argv[1]);
    const double took = seconds(CLOCK_MONOTONIC) - start;
    const double tookCpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - startCpu;
    if (smf == NULL) {
        fprintf(stderr, "libsmf did not load %s\n", argv[1]);
        return 1;
    }
    const long after = residentBytes();
    long events = 0;
    for (int t = 1; t <= smf->number_of_tracks; ++t)
        events += smf_get_track_by_number(smf, t)->number_of_events;
    printf("%ld %.0f %.0f %ld\n", events, took * 1e9, tookCpu * 1e9, after - before);
    /* Not deleted: the process ends here, and our reader's side is not timed freeing either. */
    return 0;
}
