// Generated from the host's attachment kinds, storage/attachment_kinds.hpp: edit that, not this file.
// Refresh this copy with: cmake --build build --target refresh_interface_scripts
// (a test fails while the two differ).

/** The record kinds a file may be attached to, by their table. */
export const attachableTables = [
  'cpe_event',
  'independence_affirmation',
  'engagement_staff',
  'independence_assessment',
  'finding',
  'peer_review',
  'qc_inspection',
  'quality_evaluation',
] as const;

/** The largest file kept: larger ones would make every backup heavy. */
export const MAX_ATTACHMENT_BYTES = 52428800;
/** Bytes sent to the host in one command, and read back in one. */
export const ATTACHMENT_CHUNK_BYTES = 1048576;
