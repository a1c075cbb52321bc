// The real MIDI backend on Linux: the ALSA sequencer over RtMidi, and JACK through a backend
// of its own (JackBackend.h), which makeRtMidiBackend returns for JACK and, when there is no
// ALSA sequencer, by default.
//
// Our ports: the output client is named `clientName` ("Quorvantix"), the input client
// `clientName` + " In" (RtMidi makes one client per direction); both ports are named
// "Quorvantix", so connections made by name find them again. Device -1 is that port left
// unconnected for the user to wire up; devices 0..n-1 are the system's other ports (our own
// clients left out), which we connect to from our port.
//
// Output never waits for the wire: sendShort only puts the message into a queue (16384
// messages) that a sender thread (OutputSender) passes to RtMidi, offering again what RtMidi
// reports it could not take, and pacing large bursts (256 messages per 4 ms). On the wire a
// note-off for a note that this port has not left sounding is skipped, so repeated
// all-notes-off floods cost nothing there; the note-off of a note that sounds is never dropped
// (see OutputSender.h).
//
// Input arrives on RtMidi's thread and goes straight to the open input's MidiInputPort.
//
// Devices 0..n-1 are looked up by name again right before opening, since RtMidi opens by
// position and other programs' ports come and go.
#pragma once

#include "mididevice/MidiDevice.h"

#include <memory>
#include <string>

enum class MidiApiChoice { Default, Alsa, Jack };

std::unique_ptr<MidiBackend> makeRtMidiBackend(MidiApiChoice api,
                                               const std::string &clientName = "Quorvantix");
