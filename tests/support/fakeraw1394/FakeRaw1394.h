#pragma once

#include <cstddef>

// What a test tells the fake libraw1394 (built as libraw1394.so.11 and put
// first on the library path of the FireWire bus test) about the one camera it
// stands for. The test finds these with dlsym, so it runs only against the
// fake. Every function may be called from any thread.
extern "C" {

// Plugs the camera in (node 0, the computer's node after it) or pulls it out
// (the computer's node alone).
void fake1394_set_camera_present(int present);
// The port (0 or 1) of the two the camera's bus is on; the other holds the
// computer alone.
void fake1394_set_camera_port(int port);
// CONTROL commands are answered INTERIM first, then with their final answer.
void fake1394_set_interim(int interim);
// The DV frames the camera streams, one after another and over again, while
// it plays forward.
void fake1394_set_tape(const unsigned char* frames, size_t frameSize, size_t count);
// The timecode the camera reports.
void fake1394_set_timecode(int hours, int minutes, int seconds, int frames);
// From now on CONTROL commands are answered REJECTED (or ACCEPTED again).
void fake1394_set_rejects_controls(int rejects);
// The camera's transport: opcode << 8 | operand (0xC460 stopped, 0xC375 playing).
int fake1394_transport(void);
// The last AV/C command frame the camera received; answers its length.
size_t fake1394_last_command(unsigned char* out, size_t max);
// How many times an FCP response reached a handler, and how many DV frames
// have been sent in full.
int fake1394_responses_delivered(void);
int fake1394_frames_sent(void);
// The camera's output plug register (oPCR 0): bits 29-24 count the
// point-to-point connections, bits 21-16 are its channel.
unsigned fake1394_output_plug(void);
}
