import { TextLinkButton } from '../../kit/buttons';
import type { PageId } from '../../shell/pages';

const steps: ReadonlyArray<{ link: string; opens: PageId; text: string }> = [
  { link: 'Settings', opens: 'settings', text: ' \u2014 name your organization and audit organization head (they print on everything a reviewer sees).' },
  { link: 'Engagements', opens: 'engagements', text: " \u2014 add the audits you're performing this year." },
  { link: 'Independence', opens: 'independence', text: ' \u2014 assess the seven GAGAS threats on each engagement before fieldwork.' },
  { link: 'Risk Assessment', opens: 'quality', text: ' \u2014 load the 30-objective GAGAS starter pack, then tailor it.' },
  { link: 'Staff & CPE', opens: 'staff', text: ' \u2014 add your team and start logging hours toward the 80/24 requirement.' },
];

export function SetupChecklist({ navigate, onDismiss }: { navigate: (page: PageId) => void; onDismiss: () => void }) {
  return (
    <section className="orv-card orv-form-card home-setup" aria-label="New shop? The five-minute setup">
      <div className="orv-card-head">
        <div className="home-setup-title">New shop? The five-minute setup</div>
        <TextLinkButton onClick={onDismiss}>Don&apos;t show this again</TextLinkButton>
      </div>
      <ol className="home-setup-steps">
        {steps.map((step) => (
          <li key={step.opens}>
            <TextLinkButton onClick={() => navigate(step.opens)}>{step.link}</TextLinkButton>
            {step.text}
          </li>
        ))}
      </ol>
    </section>
  );
}
