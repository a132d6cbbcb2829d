// The kit's file reader: commands handed to an I/O thread under io_mutex and
// io_cond; the kit polls the statuses.  Seeks happen with the next read.
#include <new>

#include "QFFMV/CriSmpMvWii.h"

// Runs file opens, reads and closes on a thread of its own. Open, Read and Close set their status
// to busy, put the request in a single command slot and signal the thread, which runs the matching
// Execute method and sets the final status. A request made before the thread has taken the last
// one replaces it, so each should end before the next is made. Destroy sends the finish command
// through the same slot and joins the thread before it frees the memory.
CriSmpMvFileReaderWii* CriSmpMvFileReaderWii::Create(CriMv::CriHeap heap) {
  void* pMem = CriMv::HeapAllocFix(heap, sizeof(CriSmpMvFileReaderWii), "CriSmpMvFileReaderWii", 32);
  if (!pMem) return nullptr;
  CriSmpMvFileReaderWii* p = new (pMem) CriSmpMvFileReaderWii;
  p->heap = heap;
  OSInitMutex(&p->io_mutex);
  OSInitCond(&p->io_cond);
  p->stack_buffer = static_cast<uint8_t*>(CriMv::HeapAllocFix(heap, STACK_SIZE, "CriSmpMvFileReaderWii: stack", 32));
  // The thread is given the address just past the buffer, as its stack grows downwards.
  if (!p->stack_buffer ||
      !OSCreateThread(&p->thread_hn, FileIoThreadFunction, p, p->stack_buffer + STACK_SIZE, STACK_SIZE, 10, 0)) {
    CriMv::HeapFree(heap, p->stack_buffer);
    p->~CriSmpMvFileReaderWii();
    CriMv::HeapFree(heap, pMem);
    return nullptr;
  }
  p->thread_flag = true;
  OSResumeThread(&p->thread_hn);
  return p;
}

void* CriSmpMvFileReaderWii::FileIoThreadFunction(void* arg) {
  CriSmpMvFileReaderWii* p = static_cast<CriSmpMvFileReaderWii*>(arg);
  p->thread_exec_flag = true;
  p->thread_loop_flag = true;
  OSLockMutex(&p->io_mutex);
  while (p->thread_loop_flag) {
    ++p->thread_cnt;
    while (!p->io_pending) OSWaitCond(&p->io_cond, &p->io_mutex);
    // The wait returns with io_mutex held, so the command runs under it and a new request blocks
    // until this one is done.
    p->io_pending = false;
    switch (p->io_command) {
      case SMPMV_IO_OPEN: p->ExecuteOpen(); break;
      case SMPMV_IO_READ: p->ExecuteRead(); break;
      case SMPMV_IO_CLOSE: p->ExecuteClose(); break;
      // Destroy's SMPMV_IO_FINISH ends the loop here.
      default: p->thread_loop_flag = false; break;
    }
  }
  OSUnlockMutex(&p->io_mutex);
  p->thread_exec_flag = false;
  return nullptr;
}

void CriSmpMvFileReaderWii::Open(char* name) {
  open_status = ASYNC_STATUS_BUSY;
  OSLockMutex(&io_mutex);
  fsize_byte = -1;
  read_position = next_seek_pos = 0;
  last_read_size = 0;
  read_status = ASYNC_STATUS_STOP;
  close_status = ASYNC_STATUS_STOP;
  std::snprintf(fname, sizeof(fname), "%s", name ? name : "");
  io_command = SMPMV_IO_OPEN;
  io_pending = true;
  OSSignalCond(&io_cond);
  OSUnlockMutex(&io_mutex);
}

void CriSmpMvFileReaderWii::ExecuteOpen() {
  if (m_bOpen) {
    DVDClose(&fileinfo);
    m_bOpen = false;
  }
  if (DVDOpen(fname, &fileinfo)) {
    m_bOpen = true;
    fsize_byte = (long long)fileinfo.length;
    read_position = 0;
    open_status = ASYNC_STATUS_COMPLETE;
  } else {
    open_status = ASYNC_STATUS_ERROR;
  }
}

void CriSmpMvFileReaderWii::Read(unsigned char* buffer, long long size) {
  read_status = ASYNC_STATUS_BUSY;
  OSLockMutex(&io_mutex);
  readbuf = buffer;
  req_size = size;
  io_command = SMPMV_IO_READ;
  io_pending = true;
  OSSignalCond(&io_cond);
  OSUnlockMutex(&io_mutex);
}

void CriSmpMvFileReaderWii::ExecuteRead() {
  if (!m_bOpen || !readbuf || req_size < 0) {
    read_status = ASYNC_STATUS_ERROR;
    return;
  }
  if (next_seek_pos != read_position) {
    if (next_seek_pos < 0 || next_seek_pos > fsize_byte || DVDSeekPrio(&fileinfo, int32_t(next_seek_pos), IO_PRIORITY) < 0) {
      read_status = ASYNC_STATUS_ERROR;
      return;
    }
    read_position = next_seek_pos;
  }
  // Never past the end of the file.
  long long Size = req_size;
  const long long FileSize = fsize_byte.load();
  // With a file of 1000 bytes, position 960 and a request of 64, 40 bytes are read. At the end of
  // the file the size is 0, so the drive is not asked and the read completes with last_read_size
  // 0.
  if (Size > FileSize - read_position) Size = FileSize - read_position;
  if (Size > 0x7FFFFFFF) Size = 0x7FFFFFFF;
  int32_t Got = Size > 0 ? DVDReadPrio(&fileinfo, readbuf, int32_t(Size), int32_t(read_position), IO_PRIORITY) : 0;
  if (Got < 0) {
    read_status = ASYNC_STATUS_ERROR;
    return;
  }
  last_read_size = Got;
  // Both positions move together, so the next read carries on without a seek unless Seek has been
  // called in between.
  read_position += Got;
  next_seek_pos += Got;
  read_status = ASYNC_STATUS_COMPLETE;
}

void CriSmpMvFileReaderWii::Close() {
  close_status = ASYNC_STATUS_BUSY;
  OSLockMutex(&io_mutex);
  io_command = SMPMV_IO_CLOSE;
  io_pending = true;
  OSSignalCond(&io_cond);
  OSUnlockMutex(&io_mutex);
}

void CriSmpMvFileReaderWii::ExecuteClose() {
  const bool bOk = m_bOpen && DVDClose(&fileinfo);
  m_bOpen = false;
  close_status = bOk ? ASYNC_STATUS_COMPLETE : ASYNC_STATUS_ERROR;
}

long long CriSmpMvFileReaderWii::Seek(long long offset, SeekOrigin origin) {
  long long Base = 0;
  if (origin == SEEK_FROM_CURRENT) Base = read_position;
  // The size is -1 until an open has completed, so a seek from the end needs one first.
  if (origin == SEEK_FROM_END) Base = fsize_byte;
  // The range is not checked here; ExecuteRead ends in an error if the position is negative or
  // past the end.
  next_seek_pos = Base + offset;
  return next_seek_pos;
}

CriSmpMvFileReaderWii::~CriSmpMvFileReaderWii() {}

void CriSmpMvFileReaderWii::Destroy() {
  if (thread_flag) {
    OSLockMutex(&io_mutex);
    io_command = SMPMV_IO_FINISH;
    io_pending = true;
    OSSignalCond(&io_cond);
    OSUnlockMutex(&io_mutex);
    while (!OSIsThreadTerminated(&thread_hn)) OSSleepTicks(OSMicrosecondsToTicks(500));
    OSJoinThread(&thread_hn, nullptr);
    HostOSReleaseThread(&thread_hn);
  }
  if (m_bOpen) DVDClose(&fileinfo);
  // Copied out first, because the members must not be read once the destructor has run.
  CriMv::CriHeap Heap = heap;
  heap = nullptr;
  uint8_t* pStack = stack_buffer;
  this->~CriSmpMvFileReaderWii();
  CriMv::HeapFree(Heap, pStack);
  CriMv::HeapFree(Heap, this);
}
