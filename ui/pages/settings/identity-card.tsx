import { useState } from 'react';
import type { AppSettings } from '../../client/records/settings';
import { PrimaryButton } from '../../kit/buttons';
import { Card, Field } from '../../kit/cards';
import { LoadingNotice, actionFailedText } from '../../kit/notices';
import { identityChanged, type IdentityFields } from './settings-rules';

export interface IdentityCardProps {
  /** Null until the first read ends (a failed read gives the defaults). */
  stored: AppSettings | null;
  /** Writes the trimmed texts; resolves with the settings as stored. */
  onSave: (fields: IdentityFields) => Promise<AppSettings>;
}

export function IdentityCard({ stored, onSave }: IdentityCardProps) {
  if (stored === null) {
    return (
      <Card className="settings-card">
        <LoadingNotice />
      </Card>
    );
  }
  // Keyed on nothing: the fields start from the first settings read and then belong to the user.
  return <IdentityForm stored={stored} onSave={onSave} />;
}

function IdentityForm({ stored: initial, onSave }: { stored: AppSettings; onSave: IdentityCardProps['onSave'] }) {
  const [stored, setStored] = useState(initial);
  const [fields, setFields] = useState<IdentityFields>({
    organizationName: initial.organizationName,
    organizationHead: initial.organizationHead,
  });
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const changed = identityChanged(fields, stored);

  const edit = (field: keyof IdentityFields, value: string) => {
    setFields((current) => ({ ...current, [field]: value }));
    setSaved(false);
  };

  const save = async () => {
    setSaving(true);
    setError(null);
    try {
      const written = await onSave({
        organizationName: fields.organizationName.trim(),
        organizationHead: fields.organizationHead.trim(),
      });
      setStored(written);
      setFields({ organizationName: written.organizationName, organizationHead: written.organizationHead });
      setSaved(true);
    } catch (failure) {
      setError(actionFailedText('Save', failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Card className="settings-card">
      <form
        className="settings-rows"
        aria-label="Organization"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (changed && !saving) void save();
        }}
      >
        <Field label="Organization name">
          <input
            type="text"
            value={fields.organizationName}
            placeholder={'e.g., City of Springfield \u2014 Office of the City Auditor'}
            onChange={(event) => edit('organizationName', event.target.value)}
          />
        </Field>
        <Field label="Audit organization head">
          <input
            type="text"
            value={fields.organizationHead}
            placeholder="e.g., Jordan Lee, CAE"
            onChange={(event) => edit('organizationHead', event.target.value)}
          />
        </Field>
        <div className="settings-save-row">
          {error ? (
            <span className="settings-error" role="alert">
              {error}
            </span>
          ) : null}
          {saved ? <span className="settings-saved">Saved</span> : null}
          <PrimaryButton type="submit" disabled={!changed || saving}>
            {saving ? 'Saving\u2026' : 'Save'}
          </PrimaryButton>
        </div>
      </form>
    </Card>
  );
}
