import { PrimaryButton, TextLinkButton } from '../../kit/buttons';
import type { UpdateResult } from './version-check';

export type NoticeShown =
  | { kind: 'update'; current: string; result: UpdateResult }
  | { kind: 'season'; year: number; releasePage: string };

export interface HomeNoticeProps {
  notice: NoticeShown;
  onOpen: (address: string) => void;
  onDismiss: () => void;
}

export function HomeNotice({ notice, onOpen, onDismiss }: HomeNoticeProps) {
  const update = notice.kind === 'update';
  return (
    <section className={update ? 'home-notice home-notice-update' : 'home-notice home-notice-season'} aria-label="Notice">
      <div className="home-notice-text">
        <div className="home-notice-title">
          {update ? `Update available: v${notice.result.latest}` : 'Evaluation season'}
        </div>
        <p className="home-notice-body">
          {update
            ? `You're on v${notice.current}. Standards move every year \u2014 your software should too. Updates are free during early access, and your data carries forward automatically.`
            : `Before you sign the FY${notice.year} QM evaluation, make sure you're on the current release \u2014 updates carry each year's standards changes, and your data moves forward automatically.`}
        </p>
      </div>
      <div className="home-notice-actions">
        <PrimaryButton onClick={() => onOpen(update ? notice.result.releasePage : notice.releasePage)}>See what&apos;s new</PrimaryButton>
        <TextLinkButton onClick={onDismiss}>{update ? 'Skip this version' : "Don't remind me again this year"}</TextLinkButton>
      </div>
    </section>
  );
}
