// A library preloaded into the host by the fault runner. It interposes the libc calls that change
// files and counts those whose path lies under the persistent-data folder, each under a label
// that names the step of the update road it belongs to:
//
//   download  the package file in "Update"
//   staging   the hard-link copy of the version folder into "Version.staging"
//   unpack    the unpack library's work (any call made from libfc), and the manifests kept
//             in the staging folder after it
//   swap      the flush of the staging folder, the rename that puts it in place, the flush of
//             the persistent-data folder after it, and the removal of the folder it replaced
//   drop      the removal of the version folder itself: its rename aside, the flush after it,
//             and whatever is done below the name it was moved to
//   other     everything else (preferences, logs, analytics)
//
// By environment:
//   FAULT_ROOT    the persistent-data folder (absolute); nothing happens without it
//   FAULT_TRACE   a file that receives one line per counted call: "<label> <n> <call> <path>",
//                 after a call that changed folders or flushed, the lines that say what it did
//                 for the power-cut model (POWER_CUTS.md): "= <op> <fields>", and one line per
//                 line the host prints on its standard output: "! out <text>"
//   FAULT_STORE   a folder that receives a copy of a file's bytes each time they are flushed
//                 (fsync, fdatasync of the file; syncfs or sync: every file below the root),
//                 named by the number the "= fsync" and "= synced" lines give
//   FAULT_KILL    "<label>:<n>:before" or "<label>:<n>:after": SIGKILL on the process just
//                 before (after) the n-th call of that label
//   FAULT_STOP    the same form: SIGSTOP instead, so that the runner can copy the disk under
//                 the stopped host (a real power cut) before it kills it
//   FAULT_ENOSPC  "<label>:<n>": from the n-th call of that label on, every counted call that
//                 would take space (writes, creations, links, renames) fails with ENOSPC
//   FAULT_FAIL    "<label>:<n>:<ENOSPC|EIO>[:<count>]": the n-th call of that label and the
//                 count-1 counted calls after it (of any label; 1 by default) fail with that
//                 error, whatever they are (renames, links, removals and flushes too)
//   FAULT_FIRED   a file created the first time a kill, stop or error above takes effect
//   FAULT_LOW_SPEED_TIME  seconds: the host's libcurl transfers get this low-speed time in
//                 place of the one the host sets, so that its own stall time-out runs out
//                 within a trial
//
// The library is loaded first, so it also stands in front of the libraries the host opens
// later (libfc among them).
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// The order must match kLabelNames, which is indexed by these values. kLabels is the count and
// sizes the arrays.
enum Label { kDownload, kStaging, kUnpack, kSwap, kDrop, kOther, kLabels };
static const char* const kLabelNames[kLabels] = {"download", "staging", "unpack", "swap", "drop", "other"};

struct Point {
    int label;
    long at;
    int after;
};

static char root[PATH_MAX];
static size_t rootLength;
static dev_t rootDevice;
static char store[PATH_MAX];
static long storeNumber;
static char fired[PATH_MAX];
static int firedDone;
static int traceFd = -1;
static struct Point killPoint = {-1, 0, 0};
static struct Point stopPoint = {-1, 0, 0};
static int spaceLabel = -1;
static long spaceAt;
static int spaceGone;
static int failLabel = -1;
static long failAt;
static int failError;
static long failLeft;
static int failing;
static long lowSpeedTime = -1;
static long counts[kLabels];
static int unpackSeen;
static int lastLabel = -1;
static int swapped;
static int dropping;
// Guards the counters, the step flags and `spaceGone`, and keeps the trace lines in the order of
// their numbers.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

// RTLD_NEXT finds the next definition after this library, normally libc's; a plain call by name
// would come back to the wrapper here. The lookup happens at each use, so it also works before the
// constructor has run.
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// The text is not terminated at the label's end, hence the explicit length; comparing lengths
// first keeps a mere prefix from matching.
static int LabelByName(const char* text, size_t length) {
    for (int i = 0; i < kLabels; ++i) {
        if (strlen(kLabelNames[i]) == length && strncmp(kLabelNames[i], text, length) == 0) return i;
    }
    return -1;
}

// Reads "<label>:<n>[:<rest>]"; `rest` points after the second colon (or at the end).
static int ParseSpec(const char* spec, long* at, const char** rest) {
    if (spec == NULL) return -1;
    const char* colon = strchr(spec, ':');
    if (colon == NULL) return -1;
    int label = LabelByName(spec, (size_t)(colon - spec));
    char* end = NULL;
    *at = strtol(colon + 1, &end, 10);
    if (rest != NULL) *rest = end != NULL && *end == ':' ? end + 1 : "";
    return *at > 0 ? label : -1;
}

static struct Point ParsePoint(const char* spec) {
    struct Point point = {-1, 0, 0};
    const char* rest = "";
    point.label = ParseSpec(spec, &point.at, &rest);
    point.after = strcmp(rest, "after") == 0;
    return point;
}

static void CopyPath(char* to, size_t size, const char* from) {
    if (from != NULL && from[0] == '/' && strlen(from) < size) strcpy(to, from);
}

__attribute__((constructor)) static void Start(void) {
    const char* given = getenv("FAULT_ROOT");
    if (given == NULL || given[0] != '/' || strlen(given) >= sizeof(root) - 1) return;
    strcpy(root, given);
    rootLength = strlen(root);
    while (rootLength > 1 && root[rootLength - 1] == '/') root[--rootLength] = '\0';
    struct stat status;
    if (stat(root, &status) == 0) rootDevice = status.st_dev;
    const char* trace = getenv("FAULT_TRACE");
    if (trace != NULL && trace[0] != '\0') {
        traceFd = REAL(open)(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    CopyPath(store, sizeof(store), getenv("FAULT_STORE"));
    CopyPath(fired, sizeof(fired), getenv("FAULT_FIRED"));
    killPoint = ParsePoint(getenv("FAULT_KILL"));
    stopPoint = ParsePoint(getenv("FAULT_STOP"));
    spaceLabel = ParseSpec(getenv("FAULT_ENOSPC"), &spaceAt, NULL);
    const char* rest = "";
    failLabel = ParseSpec(getenv("FAULT_FAIL"), &failAt, &rest);
    failError = strncmp(rest, "EIO", 3) == 0 ? EIO : ENOSPC;
    const char* count = strchr(rest, ':');
    failLeft = count != NULL ? strtol(count + 1, NULL, 10) : 1;
    if (failLeft < 1) failLeft = 1;
    const char* slow = getenv("FAULT_LOW_SPEED_TIME");
    if (slow != NULL && slow[0] != '\0') lowSpeedTime = strtol(slow, NULL, 10);
}

static void Fired(void) {
    if (firedDone || fired[0] == '\0') return;
    firedDone = 1;
    int fd = REAL(open)(fired, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

// The absolute form of `path` as seen from the folder `dirfd` (AT_FDCWD: the working folder).
static int Resolve(int dirfd, const char* path, char* out, size_t size) {
    if (path == NULL) return 0;
    if (path[0] == '/') return snprintf(out, size, "%s", path) < (int)size;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(base, sizeof(base)) == NULL) return 0;
    } else {
        char link[64];
        snprintf(link, sizeof(link), "/proc/self/fd/%d", dirfd);
        ssize_t n = readlink(link, base, sizeof(base) - 1);
        if (n <= 0) return 0;
        base[n] = '\0';
    }
    if (path[0] == '\0') return snprintf(out, size, "%s", base) < (int)size;
    return snprintf(out, size, "%s/%s", base, path) < (int)size;
}

// Gives the path the file has now, not the one it was opened by: after a folder is renamed, writes
// through an old descriptor count under the new name. Sockets and pipes yield text with no leading
// slash, which Below turns away.
static int ResolveFd(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    if (n <= 0) return 0;
    out[n] = '\0';
    return 1;
}

// The part of `path` below the root, or NULL when it lies elsewhere.
static const char* Below(const char* path) {
    // With the root "/data/app", "/data/app/Update/x" gives "Update/x" and the root itself gives
    // an empty string. "/data/app2/x" gives NULL, because the character after the prefix is not a
    // slash.
    if (rootLength == 0 || strncmp(path, root, rootLength) != 0) return NULL;
    if (path[rootLength] == '\0') return path + rootLength;
    if (path[rootLength] != '/') return NULL;
    return path + rootLength + 1;
}

// Matches whole names only: "Version" covers "Version/a" but not "Version.staging", which would
// otherwise be taken for the live folder.
static int StartsWithComponent(const char* relative, const char* name) {
    size_t length = strlen(name);
    return strncmp(relative, name, length) == 0 && (relative[length] == '\0' || relative[length] == '/');
}

// dladdr finds the loaded object that contains the return address. Only the immediate caller is
// looked at, by the start of its file name.
static int FromUnpackLibrary(const void* caller) {
    Dl_info info;
    if (caller == NULL || dladdr(caller, &info) == 0 || info.dli_fname == NULL) return 0;
    const char* slash = strrchr(info.dli_fname, '/');
    const char* base = slash != NULL ? slash + 1 : info.dli_fname;
    return strncmp(base, "libfc", 5) == 0;
}

static int IsFlush(const char* call) {
    return strcmp(call, "fsync") == 0 || strcmp(call, "fdatasync") == 0 || strcmp(call, "syncfs") == 0 ||
           strcmp(call, "sync") == 0;
}

static int LabelOf(const char* relative, const char* call, const void* caller) {
    const int isRename = strncmp(call, "rename", 6) == 0;
    // A new staging folder starts a new attempt at the road.
    if (strncmp(call, "mkdir", 5) == 0 && strcmp(relative, "Version.staging") == 0) {
        unpackSeen = swapped = dropping = 0;
        return kStaging;
    }
    if (FromUnpackLibrary(caller)) {
        unpackSeen = 1;
        return kUnpack;
    }
    if (StartsWithComponent(relative, "Update")) return kDownload;
    // A flush of the persistent-data folder belongs to the rename it follows.
    if (IsFlush(call) && relative[0] == '\0') return lastLabel == kSwap || lastLabel == kDrop ? lastLabel : kOther;
    if (IsFlush(call) && strcmp(relative, "Version.staging") == 0 && !dropping && unpackSeen) return kSwap;
    if (isRename && strcmp(relative, "Version.staging") == 0) {
        swapped = 1;
        return kSwap;
    }
    if (isRename && strcmp(relative, "Version") == 0) {
        dropping = 1;
        return kDrop;
    }
    if (StartsWithComponent(relative, "Version.staging")) {
        if (dropping) return kDrop;
        if (swapped) return kSwap;
        return unpackSeen ? kUnpack : kStaging;
    }
    if (StartsWithComponent(relative, "Version")) return kDrop;
    return kOther;
}

static void TraceText(const char* text, size_t length) {
    if (traceFd >= 0 && length > 0) REAL(write)(traceFd, text, length);
}

static void Trace(int label, long number, const char* call, const char* path) {
    if (traceFd < 0) return;
    char line[PATH_MAX + 96];
    int n = snprintf(line, sizeof(line), "%s %ld %s %s\n", kLabelNames[label], number, call, path);
    if (n > 0) TraceText(line, (size_t)(n < (int)sizeof(line) ? n : (int)sizeof(line) - 1));
}

// One line for the power-cut model, "= <op> ...".
__attribute__((format(printf, 1, 2))) static void Model(const char* format, ...) {
    if (traceFd < 0) return;
    char line[2 * PATH_MAX + 96];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof(line) - 1, format, args);
    va_end(args);
    if (n <= 0) return;
    if (n > (int)sizeof(line) - 2) n = (int)sizeof(line) - 2;
    line[n++] = '\n';
    TraceText(line, (size_t)n);
}

// What the interposer does with one call.
struct Verdict {
    int error;          // 0: make the call; else fail it with this errno
    int killAfter;      // SIGKILL once the call is made
    int stopAfter;      // SIGSTOP once the call is made
    int counted;        // the call lies below the root (its model lines are wanted)
};

static struct Verdict Count(const char* path, const char* call, int takesSpace, const void* caller) {
    struct Verdict verdict = {0, 0, 0, 0};
    if (path == NULL) return verdict;
    const char* relative = Below(path);
    if (relative == NULL) return verdict;
    verdict.counted = 1;
    pthread_mutex_lock(&lock);
    int label = LabelOf(relative, call, caller);
    lastLabel = label;
    long number = ++counts[label];
    Trace(label, number, call, path);
    if (label == spaceLabel && number >= spaceAt) spaceGone = 1;
    if (spaceGone && takesSpace) verdict.error = ENOSPC;
    if (!failing && label == failLabel && number == failAt) failing = 1;
    if (failing && failLeft > 0) {
        --failLeft;
        verdict.error = failError;
    }
    int killNow = label == killPoint.label && number == killPoint.at;
    int stopNow = label == stopPoint.label && number == stopPoint.at;
    if (verdict.error != 0 || killNow || stopNow) Fired();
    pthread_mutex_unlock(&lock);
    if (killNow && !killPoint.after) raise(SIGKILL);
    if (stopNow && !stopPoint.after) raise(SIGSTOP);
    verdict.killAfter = killNow && killPoint.after;
    verdict.stopAfter = stopNow && stopPoint.after;
    return verdict;
}

static struct Verdict CountAt(int dirfd, const char* path, const char* call, int takesSpace, const void* caller) {
    struct Verdict none = {0, 0, 0, 0};
    if (rootLength == 0) return none;
    char full[PATH_MAX];
    if (!Resolve(dirfd, path, full, sizeof(full))) return none;
    return Count(full, call, takesSpace, caller);
}

static struct Verdict CountFd(int fd, const char* call, int takesSpace, const void* caller) {
    struct Verdict none = {0, 0, 0, 0};
    if (rootLength == 0) return none;
    char full[PATH_MAX];
    if (!ResolveFd(fd, full, sizeof(full))) return none;
    return Count(full, call, takesSpace, caller);
}

#define FINISH(verdict, result)                    \
    do {                                           \
        if ((verdict).killAfter) raise(SIGKILL);   \
        if ((verdict).stopAfter) raise(SIGSTOP);   \
        return (result);                           \
    } while (0)

#define REFUSE(verdict, value)              \
    do {                                    \
        if ((verdict).error != 0) {         \
            errno = (verdict).error;        \
            return (value);                 \
        }                                   \
    } while (0)

// ---- What the power-cut model needs: inode numbers, the folder and name of an entry, and
// copies of flushed bytes.

// The folder (by inode) and the last component of `path` seen from `dirfd`.
struct Entry {
    unsigned long long folder;
    char name[NAME_MAX + 1];
    int ok;
};

static struct Entry EntryOf(int dirfd, const char* path) {
    struct Entry entry = {0, "", 0};
    char full[PATH_MAX];
    if (rootLength == 0 || !Resolve(dirfd, path, full, sizeof(full)) || Below(full) == NULL) return entry;
    size_t length = strlen(full);
    while (length > 1 && full[length - 1] == '/') full[--length] = '\0';
    char* slash = strrchr(full, '/');
    if (slash == NULL || strlen(slash + 1) > NAME_MAX) return entry;
    strcpy(entry.name, slash + 1);
    if (slash == full) {
        full[1] = '\0';
    } else {
        *slash = '\0';
    }
    struct stat status;
    if (lstat(full, &status) != 0) return entry;
    entry.folder = (unsigned long long)status.st_ino;
    entry.ok = 1;
    return entry;
}

static unsigned long long InodeAt(int dirfd, const char* path, int follow, int* kind) {
    struct stat status;
    int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (path != NULL && path[0] == '\0') flags |= AT_EMPTY_PATH;
    if (fstatat(dirfd, path, &status, flags) != 0) return 0;
    if (kind != NULL) *kind = S_ISDIR(status.st_mode) ? 'd' : 'f';
    return (unsigned long long)status.st_ino;
}

// Copies the bytes of the open file `fd` into the store; returns its number there (0: none).
static long KeepBytes(int fd) {
    if (store[0] == '\0') return 0;
    long number = __atomic_add_fetch(&storeNumber, 1, __ATOMIC_SEQ_CST);
    char name[PATH_MAX + 32];
    snprintf(name, sizeof(name), "%s/%ld", store, number);
    int out = REAL(open)(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return 0;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        ssize_t n = pread(fd, buffer, sizeof(buffer), at);
        if (n <= 0) break;
        REAL(write)(out, buffer, (size_t)n);
        at += n;
    }
    close(out);
    return number;
}

static void KeepFile(int dirfd, const char* name) {
    int fd = REAL(openat)(dirfd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
        Model("= synced %llu %ld", (unsigned long long)status.st_ino, KeepBytes(fd));
    close(fd);
}

// Every file below the folder `dirfd` (closed here), each once per inode and flush.
static void KeepTree(int dirfd, int depth) {
    DIR* folder = fdopendir(dirfd);
    if (folder == NULL) {
        close(dirfd);
        return;
    }
    struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
        if (entry->d_type == DT_DIR && depth < 64) {
            int inner = REAL(openat)(dirfd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) KeepTree(inner, depth + 1);
        } else if (entry->d_type == DT_REG) {
            KeepFile(dirfd, entry->d_name);
        }
    }
    closedir(folder);
}

// A flush of everything on the root's file system: every folder's entries, every file's bytes.
static void SyncAll(void) {
    if (traceFd < 0) return;
    pthread_mutex_lock(&lock);
    Model("= syncfs");
    int top = REAL(open)(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top >= 0) KeepTree(top, 0);
    pthread_mutex_unlock(&lock);
}

static void FlushOf(int fd) {
    struct stat status;
    if (traceFd < 0 || fstat(fd, &status) != 0) return;
    if (S_ISDIR(status.st_mode)) {
        Model("= fsync %llu d 0", (unsigned long long)status.st_ino);
    } else if (S_ISREG(status.st_mode)) {
        Model("= fsync %llu f %ld", (unsigned long long)status.st_ino, KeepBytes(fd));
    }
}

// ---- The interposed calls.

// O_TMPFILE holds O_DIRECTORY's bit: only both bits together make an unnamed file.
static int IsTmpFile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

static int Changes(int flags) { return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0 || IsTmpFile(flags); }

// After an open that may have made a file: what the model must know of it.
static void OpenedModel(int dirfd, const char* path, int flags, int existed, int fd) {
    if (fd < 0 || traceFd < 0) return;
    struct stat status;
    if (fstat(fd, &status) != 0) return;
    if (IsTmpFile(flags)) {
        Model("= tmp %llu", (unsigned long long)status.st_ino);
        return;
    }
    if (existed) return;
    struct Entry entry = EntryOf(dirfd, path);
    if (entry.ok) Model("= new %llu f %llu %s", (unsigned long long)status.st_ino, entry.folder, entry.name);
}

static int OpenCommon(int dirfd, const char* path, int flags, mode_t mode, const char* call,
                      const void* caller, int (*real)(int, const char*, int, ...)) {
    if (!Changes(flags)) return real(dirfd, path, flags, mode);
    struct Verdict verdict = CountAt(dirfd, path, call, (flags & O_CREAT) != 0 || IsTmpFile(flags), caller);
    REFUSE(verdict, -1);
    const int existed = verdict.counted && (flags & O_CREAT) && InodeAt(dirfd, path, 0, NULL) != 0;
    int result = real(dirfd, path, flags, mode);
    if (verdict.counted) OpenedModel(dirfd, path, flags, existed, result);
    FINISH(verdict, result);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode is passed only with these flags, and reading an absent argument is undefined.
    // __O_TMPFILE is the bare bit; O_TMPFILE also includes O_DIRECTORY and would match plain
    // folder opens.
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // The return address is taken here, in the exported function, because inside a helper it could
    // point into this library and hide the real caller.
    return OpenCommon(dirfd, path, flags, mode, "openat", __builtin_return_address(0), REAL(openat));
}

// Reported as "openat" too, so a trace reads the same whichever variant the host was built
// against.
int openat64(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCommon(dirfd, path, flags, mode, "openat", __builtin_return_address(0), REAL(openat64));
}

static int RealOpenAsAt(int dirfd, const char* path, int flags, ...);
static int RealOpen64AsAt(int dirfd, const char* path, int flags, ...);

// Adapts open to openat's form by dropping the folder. The mode can be read unconditionally
// because OpenCommon always passes one.
static int RealOpenAsAt(int dirfd, const char* path, int flags, ...) {
    (void)dirfd;
    va_list args;
    va_start(args, flags);
    mode_t mode = va_arg(args, mode_t);
    va_end(args);
    return REAL(open)(path, flags, mode);
}

static int RealOpen64AsAt(int dirfd, const char* path, int flags, ...) {
    (void)dirfd;
    va_list args;
    va_start(args, flags);
    mode_t mode = va_arg(args, mode_t);
    va_end(args);
    return REAL(open64)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // AT_FDCWD makes a relative path resolve against the working folder, as open does.
    return OpenCommon(AT_FDCWD, path, flags, mode, "open", __builtin_return_address(0), RealOpenAsAt);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCommon(AT_FDCWD, path, flags, mode, "open", __builtin_return_address(0), RealOpen64AsAt);
}

static FILE* FopenCommon(const char* path, const char* how, const void* caller,
                         FILE* (*real)(const char*, const char*)) {
    const int changes = how != NULL && (strchr(how, 'w') || strchr(how, 'a') || strchr(how, '+'));
    if (!changes) return real(path, how);
    struct Verdict verdict = CountAt(AT_FDCWD, path, "fopen", 1, caller);
    REFUSE(verdict, NULL);
    const int existed = verdict.counted && InodeAt(AT_FDCWD, path, 0, NULL) != 0;
    FILE* result = real(path, how);
    if (verdict.counted && result != NULL) OpenedModel(AT_FDCWD, path, O_CREAT, existed, fileno(result));
    FINISH(verdict, result);
}

FILE* fopen(const char* path, const char* how) {
    return FopenCommon(path, how, __builtin_return_address(0), REAL(fopen));
}

FILE* fopen64(const char* path, const char* how) {
    return FopenCommon(path, how, __builtin_return_address(0), REAL(fopen64));
}

// The host's output lines, as marks in the trace: a power cut can then be placed after a line.
static void MarkOutput(const void* data, size_t size) {
    if (traceFd < 0 || size == 0) return;
    const char* text = (const char*)data;
    size_t begin = 0;
    while (begin < size) {
        size_t end = begin;
        while (end < size && text[end] != '\n') ++end;
        size_t length = end - begin;
        if (length > 0) {
            char line[256];
            if (length > sizeof(line) - 8) length = sizeof(line) - 8;
            int n = snprintf(line, sizeof(line), "! out %.*s\n", (int)length, text + begin);
            if (n > 0) TraceText(line, (size_t)(n < (int)sizeof(line) ? n : (int)sizeof(line) - 1));
        }
        begin = end + 1;
    }
}

// The host's standard output through stdio (std::cout's default buffer).
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
    if (stream == stdout) MarkOutput(data, size * count);
    return REAL(fwrite)(data, size, count, stream);
}

ssize_t write(int fd, const void* data, size_t size) {
    if (fd == STDOUT_FILENO) MarkOutput(data, size);
    if (fd <= STDERR_FILENO || fd == traceFd) return REAL(write)(fd, data, size);
    struct Verdict verdict = CountFd(fd, "write", 1, __builtin_return_address(0));
    REFUSE(verdict, -1);
    ssize_t result = REAL(write)(fd, data, size);
    FINISH(verdict, result);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    if (fd <= STDERR_FILENO) return REAL(pwrite)(fd, data, size, offset);
    struct Verdict verdict = CountFd(fd, "pwrite", 1, __builtin_return_address(0));
    REFUSE(verdict, -1);
    ssize_t result = REAL(pwrite)(fd, data, size, offset);
    FINISH(verdict, result);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    if (fd <= STDERR_FILENO) return REAL(writev)(fd, parts, count);
    struct Verdict verdict = CountFd(fd, "writev", 1, __builtin_return_address(0));
    REFUSE(verdict, -1);
    ssize_t result = REAL(writev)(fd, parts, count);
    FINISH(verdict, result);
}

int ftruncate(int fd, off_t length) {
    struct Verdict verdict = CountFd(fd, "ftruncate", 1, __builtin_return_address(0));
    REFUSE(verdict, -1);
    int result = REAL(ftruncate)(fd, length);
    FINISH(verdict, result);
}

int fsync(int fd) {
    struct Verdict verdict = CountFd(fd, "fsync", 0, __builtin_return_address(0));
    REFUSE(verdict, -1);
    int result = REAL(fsync)(fd);
    if (verdict.counted && result == 0) FlushOf(fd);
    FINISH(verdict, result);
}

int fdatasync(int fd) {
    struct Verdict verdict = CountFd(fd, "fdatasync", 0, __builtin_return_address(0));
    REFUSE(verdict, -1);
    int result = REAL(fdatasync)(fd);
    if (verdict.counted && result == 0) FlushOf(fd);
    FINISH(verdict, result);
}

static int OnRootDevice(int fd) {
    struct stat status;
    return rootLength > 0 && fstat(fd, &status) == 0 && status.st_dev == rootDevice;
}

int syncfs(int fd) {
    // Any folder of the root's file system flushes the root too; it counts under its own path.
    struct Verdict verdict = {0, 0, 0, 0};
    if (OnRootDevice(fd)) {
        verdict = CountFd(fd, "syncfs", 0, __builtin_return_address(0));
        if (!verdict.counted) verdict = Count(root, "syncfs", 0, __builtin_return_address(0));
    }
    REFUSE(verdict, -1);
    int result = REAL(syncfs)(fd);
    if (verdict.counted && result == 0) SyncAll();
    FINISH(verdict, result);
}

void sync(void) {
    struct Verdict verdict = {0, 0, 0, 0};
    if (rootLength > 0) verdict = Count(root, "sync", 0, __builtin_return_address(0));
    REAL(sync)();
    if (verdict.counted) SyncAll();
    if (verdict.killAfter) raise(SIGKILL);
    if (verdict.stopAfter) raise(SIGSTOP);
}

// Neither makes anything durable in the model: sync_file_range writes data out without the
// file's metadata or a device flush, and no file of the host is written through a mapping.
int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags) {
    struct Verdict verdict = CountFd(fd, "sync_file_range", 0, __builtin_return_address(0));
    REFUSE(verdict, -1);
    int result = REAL(sync_file_range)(fd, offset, length, flags);
    if (verdict.counted) Model("= nosync sync_file_range");
    FINISH(verdict, result);
}

int msync(void* address, size_t length, int flags) {
    if (traceFd >= 0) Model("= nosync msync");
    return REAL(msync)(address, length, flags);
}

static int MkdirCommon(int dirfd, const char* path, mode_t mode, const char* call, const void* caller) {
    struct Verdict verdict = CountAt(dirfd, path, call, 1, caller);
    REFUSE(verdict, -1);
    int result = REAL(mkdirat)(dirfd, path, mode);
    if (verdict.counted && result == 0) {
        struct Entry entry = EntryOf(dirfd, path);
        unsigned long long inode = InodeAt(dirfd, path, 0, NULL);
        if (entry.ok && inode != 0) Model("= new %llu d %llu %s", inode, entry.folder, entry.name);
    }
    FINISH(verdict, result);
}

int mkdir(const char* path, mode_t mode) {
    return MkdirCommon(AT_FDCWD, path, mode, "mkdir", __builtin_return_address(0));
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    return MkdirCommon(dirfd, path, mode, "mkdirat", __builtin_return_address(0));
}

static int LinkCommon(int fromfd, const char* from, int tofd, const char* to, int flags, const char* call,
                      const void* caller) {
    struct Verdict verdict = CountAt(tofd, to, call, 1, caller);
    REFUSE(verdict, -1);
    const unsigned long long inode =
        verdict.counted ? InodeAt(fromfd, from, (flags & AT_SYMLINK_FOLLOW) != 0, NULL) : 0;
    int result = REAL(linkat)(fromfd, from, tofd, to, flags);
    if (verdict.counted && result == 0) {
        struct Entry entry = EntryOf(tofd, to);
        if (entry.ok && inode != 0) Model("= link %llu %llu %s", inode, entry.folder, entry.name);
    }
    FINISH(verdict, result);
}

int link(const char* from, const char* to) {
    return LinkCommon(AT_FDCWD, from, AT_FDCWD, to, 0, "link", __builtin_return_address(0));
}

int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
    return LinkCommon(fromfd, from, tofd, to, flags, "linkat", __builtin_return_address(0));
}

int symlink(const char* target, const char* path) {
    struct Verdict verdict = CountAt(AT_FDCWD, path, "symlink", 1, __builtin_return_address(0));
    REFUSE(verdict, -1);
    int result = REAL(symlink)(target, path);
    if (verdict.counted && result == 0) {
        struct Entry entry = EntryOf(AT_FDCWD, path);
        unsigned long long inode = InodeAt(AT_FDCWD, path, 0, NULL);
        if (entry.ok && inode != 0) Model("= new %llu l %llu %s", inode, entry.folder, entry.name);
    }
    FINISH(verdict, result);
}

static int RemoveCommon(int dirfd, const char* path, int flags, const char* call, const void* caller) {
    struct Verdict verdict = CountAt(dirfd, path, call, 0, caller);
    REFUSE(verdict, -1);
    struct Entry entry = {0, "", 0};
    if (verdict.counted) entry = EntryOf(dirfd, path);
    int result;
    if (strcmp(call, "remove") == 0) {
        result = REAL(remove)(path);
    } else if (strcmp(call, "rmdir") == 0) {
        result = REAL(rmdir)(path);
    } else {
        result = REAL(unlinkat)(dirfd, path, flags);
    }
    if (verdict.counted && result == 0 && entry.ok) Model("= unlink %llu %s", entry.folder, entry.name);
    FINISH(verdict, result);
}

int unlink(const char* path) { return RemoveCommon(AT_FDCWD, path, 0, "unlink", __builtin_return_address(0)); }

int unlinkat(int dirfd, const char* path, int flags) {
    return RemoveCommon(dirfd, path, flags, "unlinkat", __builtin_return_address(0));
}

int rmdir(const char* path) { return RemoveCommon(AT_FDCWD, path, 0, "rmdir", __builtin_return_address(0)); }

int remove(const char* path) { return RemoveCommon(AT_FDCWD, path, 0, "remove", __builtin_return_address(0)); }

static int RenameCommon(int fromfd, const char* from, int tofd, const char* to, unsigned int flags,
                        const char* call, const void* caller) {
    struct Verdict verdict = CountAt(fromfd, from, call, 1, caller);
    REFUSE(verdict, -1);
    struct Entry source = {0, "", 0};
    struct Entry target = {0, "", 0};
    if (verdict.counted) {
        source = EntryOf(fromfd, from);
        target = EntryOf(tofd, to);
    }
    int result = REAL(renameat2)(fromfd, from, tofd, to, flags);
    if (verdict.counted && result == 0 && source.ok && target.ok)
        Model("= rename %llu %s %llu %s %u", source.folder, source.name, target.folder, target.name, flags);
    FINISH(verdict, result);
}

int rename(const char* from, const char* to) {
    return RenameCommon(AT_FDCWD, from, AT_FDCWD, to, 0, "rename", __builtin_return_address(0));
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    return RenameCommon(fromfd, from, tofd, to, 0, "renameat", __builtin_return_address(0));
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    return RenameCommon(fromfd, from, tofd, to, flags, "renameat2", __builtin_return_address(0));
}

// libcurl's option setter, for the low-speed time only. Every option's value is passed as one
// word (a long, a pointer or a 64-bit offset), so forwarding it as a long is exact.
int curl_easy_setopt(void* handle, int option, ...) {
    enum { kLowSpeedTime = 20 };
    va_list args;
    va_start(args, option);
    long value = va_arg(args, long);
    va_end(args);
    static int (*real)(void*, int, ...) = NULL;
    if (real == NULL) real = (int (*)(void*, int, ...))dlsym(RTLD_NEXT, "curl_easy_setopt");
    if (real == NULL) return 48;  // CURLE_UNKNOWN_OPTION
    if (option == kLowSpeedTime && lowSpeedTime > 0) value = lowSpeedTime;
    return real(handle, option, value);
}
