import { useState } from 'react';
import type { HostPlatform } from '../../client/host';
import type { AppSettings } from '../../client/records/settings';
import { Card } from '../../kit/cards';
import { actionFailedText } from '../../kit/notices';
import { appConfig } from '../../app-config';
import { updateCheckText } from './settings-rules';

export interface UpdatesCardProps {
  platform: HostPlatform | null;
  /** Null until the settings are read: the checkbox waits for them. */
  stored: AppSettings | null;
  /** Stores the choice at once; resolves with the settings as stored. */
  onChange: (optIn: boolean) => Promise<AppSettings>;
}

const websiteHost = new URL(appConfig.websiteUrl).host;

export function UpdatesCard({ platform, stored, onChange }: UpdatesCardProps) {
  const [optIn, setOptIn] = useState<boolean | null>(null);
  const [message, setMessage] = useState<{ ok: boolean; text: string } | null>(null);
  const checked = optIn ?? stored?.updateCheckOptIn ?? false;

  const change = async (wanted: boolean) => {
    // The box follows the click at once, and goes back if the write fails.
    const before = checked;
    setOptIn(wanted);
    try {
      const written = await onChange(wanted);
      setOptIn(written.updateCheckOptIn);
      setMessage({ ok: true, text: updateCheckText(written.updateCheckOptIn) });
    } catch (failure) {
      setOptIn(before);
      setMessage({ ok: false, text: actionFailedText('Save', failure) });
    }
  };

  return (
    <Card className="settings-card" label="Updates">
      <div className="settings-rows">
        <div className="settings-card-title">Updates</div>
        <p className="settings-text">
          Every October through December 15 {'\u2014'} evaluation season {'\u2014'} the Home screen reminds you to get on the current
          release before signing the annual evaluation. That reminder uses only {platform === 'windows' ? "this PC's" : "this computer's"} clock; it never touches the
          internet.
        </p>
        <label className="settings-check">
          <input
            type="checkbox"
            checked={checked}
            disabled={stored === null}
            onChange={(event) => void change(event.target.checked)}
          />
          <span>
            <strong>Also check {websiteHost} for new versions at launch</strong> (optional, off by default)
            <span className="settings-small settings-check-detail">
              When on, the app downloads one small public file from {websiteHost} stating the newest version number, and tells
              you when yours is behind. Nothing about you, your organization, or your data is sent {'\u2014'} the request is the
              same as visiting the website, and switching this off stops it completely.
            </span>
          </span>
        </label>
        {message ? (
          <p className={message.ok ? 'settings-export-done' : 'settings-export-failed'} role="status">
            {message.text}
          </p>
        ) : null}
      </div>
    </Card>
  );
}
