import type { CpeEvent } from '../../client/records/staff';

/** The one form open on the page at a time; the last three belong to the detail panel. */
export type OpenForm =
  | { kind: 'add-staff' }
  | { kind: 'edit-profile' }
  | { kind: 'log-cpe' }
  | { kind: 'add-exemption' }
  | { kind: 'edit-cpe'; entry: CpeEvent };

export type PanelForm = Exclude<OpenForm, { kind: 'add-staff' }>;

export function panelForm(form: OpenForm | null): PanelForm | null {
  return form === null || form.kind === 'add-staff' ? null : form;
}
