// The I/O processor as the game sees it: remote-call set-up, reboot with a
// replacement image, module loading, and its file system. "cdrom:" names go
// to the disc image, "host:" names to the folder given with --host-dir,
// confined to it.
#pragma once

// Errors the calls below return (negative, like the I/O processor's).
enum {
    IOP_ENOENT = -2,    // no such file, no disc, or no host folder
    IOP_EIO = -5,       // the file could not be read or written
    IOP_EBADF = -9,     // not an open descriptor
    IOP_EACCES = -13,   // the name would leave the host folder
    IOP_EBUSY = -16,    // the descriptor's previous operation is still executing
    IOP_EISDIR = -21,   // the name is a folder
    IOP_EINVAL = -22,   // bad argument (whence, flags, negative count or position)
    IOP_EMFILE = -24,   // every descriptor is in use
    IOP_EFBIG = -27,    // the file is 2 GB or more: its size or a position in it does not fit the 32-bit answers
    IOP_EROFS = -30,    // writing to the disc
    IOP_ENOEXEC = -8,   // the module file exists but no built-in module has its name
    IOP_EFTYPE = -79,   // the file is not of its kind: an empty or damaged module or processor image
};

// Remote-call layer and reboot.
void sceSifInitRpc(int mode);
// 1 when the reboot was accepted; 0 when the image file is not on the disc
// or the host device, or is not a processor image (empty or damaged). A
// reboot forgets the loaded modules and closes every descriptor, as the
// processor's memory is cleared.
int sceSifRebootIop(const char* imagePath);
// Why the last reboot refused an image file that is there ("the file is
// empty", ...); null when the last reboot was accepted or found no image.
const char* iopRebootRefusal();
// The processor's image and module files of this program begin with this
// marker (and its terminator), then their own file name: their code is built
// into the program.
constexpr char IOP_BUILT_IN_MAGIC[] = "KREXPRO-IOP";
// 0 at the first call after a reboot (the processor is still starting), 1 once
// it has finished.
int sceSifSyncIop();
void sceFsReset();
// Loads a module file; returns its id (>= 0) or a negative error. The file
// must exist; loading it starts the built-in implementation registered under
// its file name (without folders and ";1", in any case). A file that is not a
// module (empty, or neither an executable nor one of this program's module
// files) fails with IOP_EFTYPE. A start that returns a negative value fails
// the load with that value.
int sceSifLoadModule(const char* path, int argLength, const char* args);
// The id of a loaded module found by its name (its file's name without
// ".IRX", or the name it registers itself under; any case), or IOP_ENOENT.
int sceSifSearchModuleByName(const char* moduleName);
// Stops a loaded module (its services end); the id, or IOP_ENOENT.
int sceSifStopModule(int id, int argLength, const char* args, int* result);
// Forgets a stopped module, so that it can be loaded again; the id, or IOP_ENOENT.
int sceSifUnloadModule(int id);

// File system. Flags:
enum {
    SCE_RDONLY = 0x0001,
    SCE_WRONLY = 0x0002,
    SCE_RDWR = 0x0003,
    SCE_APPEND = 0x0100,
    SCE_CREAT = 0x0200,
    SCE_TRUNC = 0x0400,
    SCE_NOWAIT = 0x8000,  // sceRead and sceLseek return 0 at once; poll with sceIoctl
};
enum { SCE_SEEK_SET = 0, SCE_SEEK_CUR = 1, SCE_SEEK_END = 2 };
// sceIoctl request: *arg = 1 while the descriptor's operation is executing.
// On a SCE_NOWAIT descriptor an operation is executing at the first poll after
// it started and finished at the next, which is when it takes effect.
enum { SCE_FS_EXECUTING = 0x0001 };

// Names: "cdrom:\\KREXPRO\\FILE.BIN;1" (the leading '\' and the ";1" are
// optional, '/' is taken for '\', case does not matter), read only; or
// "host:KREXPRO\\FILE.BIN" in the host folder, each part of the path matched
// in any case. Writing needs SCE_WRONLY or SCE_RDWR and a host name. A host
// name that leads to something neither a file nor a folder (a FIFO, a
// device, a socket) stops the program as a damaged disc does (eeFatalDisc),
// naming it; it is never opened in a way that could wait.
int sceOpen(const char* name, int flags);      // descriptor >= 0, or negative error
int sceClose(int fd);
int sceRead(int fd, void* buffer, int bytes);  // bytes read, or negative (0 at once with SCE_NOWAIT)
int sceWrite(int fd, const void* buffer, int bytes);  // always completes at once
// The new position, or negative (0 at once with SCE_NOWAIT); IOP_EFBIG when it
// would be 2 GB or more, as for the end of a file that large.
int sceLseek(int fd, int offset, int whence);
int sceIoctl(int fd, int request, void* arg);

// Host side: the folder behind "host:" (null or empty: no host device).
void iopSetHostDirectory(const char* directory);
// Built-in modules, found by file name when sceSifLoadModule loads a module
// file. Registering a name again replaces its start.
void iopRegisterModule(const char* fileName, int (*start)());
// Tests: the registry as the host starts, every replaced start undone.
void iopRestoreBuiltInModules();
bool iopIsModuleLoaded(const char* fileName);
// Tests and tidy start-up: closes every descriptor and forgets the loaded
// modules and the reboot; the registry and the host folder stay.
void iopReset();
